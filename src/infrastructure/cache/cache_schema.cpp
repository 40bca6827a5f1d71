#include "infrastructure/cache/cache_schema.hpp"

namespace brinkel::cache {

// Byte for byte as the file has always been created; the comments are part of it.
std::string_view const cache_schema_sql =
    "\n"
    "-- 캐시 메타: TTL 및 무효화 관리\n"
    "CREATE TABLE IF NOT EXISTS cache_entry (\n"
    "  cache_key    TEXT PRIMARY KEY,       -- e.g. \"pr:list:{org}:{project}:{filter}\"\n"
    "  payload      BLOB NOT NULL,          -- 암호화된 직렬화 도메인 객체\n"
    "  fetched_at   INTEGER NOT NULL,       -- Unix epoch (초)\n"
    "  ttl_seconds  INTEGER NOT NULL,\n"
    "  org_name     TEXT NOT NULL           -- Org 단위 일괄 삭제용\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS idx_cache_org ON cache_entry(org_name);\n"
    "CREATE INDEX IF NOT EXISTS idx_cache_fetched ON cache_entry(fetched_at);\n"
    "\n"
    "-- 빌드 상태 전이 감지용 스냅샷 (알림 중복 방지)\n"
    "CREATE TABLE IF NOT EXISTS build_snapshot (\n"
    "  build_id     INTEGER PRIMARY KEY,\n"
    "  pipeline_id  INTEGER NOT NULL,\n"
    "  status       TEXT NOT NULL,\n"
    "  result       TEXT,\n"
    "  notified_at  INTEGER                 -- NULL이면 미알림\n"
    ");\n"
    "\n"
    "-- 사용자 설정 (비민감 정보만)\n"
    "CREATE TABLE IF NOT EXISTS app_setting (\n"
    "  key   TEXT PRIMARY KEY,\n"
    "  value TEXT NOT NULL\n"
    ");\n";

} // namespace brinkel::cache
