// Sign-ins live in the session keyring, which all tests of a run share (run.sh starts one):
// a test that needs a signed-out user first forgets what an earlier test left there.
import { execFileSync } from "node:child_process";

const SCHEMA = "com.brinkel.Credential";

function secretsCall(objectPath, method, ...args) {
  return execFileSync(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.secrets", "--object-path", objectPath, "--method", method, ...args],
    { encoding: "utf8", timeout: 10_000 },
  );
}

export function forgetSignIns() {
  if (!process.env.BRINKEL_KEYRING_SESSION) throw new Error("not inside the private keyring of run.sh");
  const found = secretsCall("/org/freedesktop/secrets", "org.freedesktop.Secret.Service.SearchItems", `{'xdg:schema': '${SCHEMA}'}`);
  for (const [, item] of found.matchAll(/'(\/org\/freedesktop\/secrets\/collection\/[^']+)'/g)) {
    secretsCall(item, "org.freedesktop.Secret.Item.Delete");
  }
}

// The keys of every item the program stored, such as "@cache", "@index" or an organisation's
// name (the part of the target name after the program's prefix; a value stored in pieces
// adds its pieces' names).
export function storedTargets() {
  if (!process.env.BRINKEL_KEYRING_SESSION) throw new Error("not inside the private keyring of run.sh");
  const found = secretsCall("/org/freedesktop/secrets", "org.freedesktop.Secret.Service.SearchItems", `{'xdg:schema': '${SCHEMA}'}`);
  const targets = [];
  for (const [, item] of found.matchAll(/'(\/org\/freedesktop\/secrets\/collection\/[^']+)'/g)) {
    const attributes = execFileSync(
      "gdbus",
      ["call", "--session", "--dest", "org.freedesktop.secrets", "--object-path", item, "--method", "org.freedesktop.DBus.Properties.Get", "org.freedesktop.Secret.Item", "Attributes"],
      { encoding: "utf8", timeout: 10_000 },
    );
    const target = attributes.match(/'target': '([^']*)'/);
    if (target) targets.push(target[1].slice(target[1].indexOf(":") + 1));
  }
  return targets.sort();
}
