#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/auth/secret_item_store.hpp"

namespace brinkel::auth::testing {

// Items held in a map, with a log of every call ("get T", "set T", "delete T") and failures
// that can be planted on one operation of one target name.
class FakeSecretItems final : public SecretItemStore {
public:
    enum class Operation { get, set, remove };

    Result<std::optional<std::string>> get_item(std::string_view target_name) override;
    Status set_item(std::string_view target_name, std::string_view value) override;
    Status delete_item(std::string_view target_name) override;

    void fail(Operation operation, std::string target_name, AppError error);

    std::map<std::string, std::string, std::less<>> items;
    std::vector<std::string> log;

private:
    std::optional<AppError> planted_failure(Operation operation, std::string_view target_name) const;

    struct Failure {
        Operation operation;
        std::string target_name;
        AppError error;
    };
    std::vector<Failure> failures_;
};

} // namespace brinkel::auth::testing
