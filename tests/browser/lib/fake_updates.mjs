// A fake update service on 127.0.0.1: the release manifest of this platform and one package,
// signed with the test key of the fixtures (or, in the bad-signature variant, with another key).
import { createPrivateKey, sign } from "node:crypto";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const keys = join(dirname(fileURLToPath(import.meta.url)), "../../fixtures/update");
const keyOf = (name) => createPrivateKey(readFileSync(join(keys, name)));

export const MANIFEST_PATH = "/brinkel/linux-x86_64/latest.json";

// A package is any executable file; this one only says which version it is.
export function versionScript(version) {
  return Buffer.from(`#!/bin/sh\necho "BRINKEL_VERSION=${version}"\n`);
}

export async function startFakeUpdates({ version = "0.2.0", notes = "Faster lists", pubDate = "2026-12-01T10:00:00Z", pkg = versionScript(version) } = {}) {
  let variant = "good";
  let profileStalled = false;
  const served = [];
  const server = createServer((request, response) => {
    served.push(`${request.method} ${request.url}`);
    // A profile request that never gets its answer: a command left waiting on the network.
    if (profileStalled && request.url.startsWith("/_apis/profile/profiles/me")) return;
    const base = `http://127.0.0.1:${server.address().port}`;
    if (request.url === MANIFEST_PATH) {
      const key = keyOf(variant === "bad-signature" ? "other_update_key.pem" : "test_update_key.pem");
      const manifest = {
        version,
        notes,
        pub_date: pubDate,
        platforms: { "linux-x86_64": { url: `${base}/packages/brinkel-${version}`, signature: sign(null, pkg, key).toString("base64") } },
      };
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify(manifest));
      return;
    }
    if (request.url === `/packages/brinkel-${version}`) {
      response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": pkg.length });
      response.end(pkg);
      return;
    }
    response.writeHead(404);
    response.end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    pkg,
    manifestUrl: `${base}${MANIFEST_PATH}`,
    // "good" or "bad-signature".
    setVariant: (next) => {
      variant = next;
    },
    served: () => [...served],
    stallProfile: () => {
      profileStalled = true;
    },
    stop: () =>
      new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      }),
  };
}
