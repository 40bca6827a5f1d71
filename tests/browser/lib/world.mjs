// One test's own world: a signed-out keyring, a private home, a fake service over `fixture`
// and the program runs the test starts. All of them go when it ends, and a failure carries
// the last words of the latest run and of the fake.
import { forgetPageStates, takePageStates } from "./browser.mjs";
import { startBrinkel } from "./brinkel.mjs";
import { startFakeAdo } from "./fake_ado.mjs";
import { forgetSignIns } from "./keyring.mjs";
import { makeHome } from "./processes.mjs";

export async function withWorld(fixture, body) {
  forgetSignIns();
  forgetPageStates();
  const home = makeHome();
  let fake = await startFakeAdo({ home: home.dir, fixture });
  // The network gone and back: the fake stops, then serves its fixture again on the same port.
  const stopFake = () => fake.stop();
  const restartFake = async () => {
    await fake.stop();
    fake = await startFakeAdo({ home: home.dir, fixture, port: fake.port });
    return fake;
  };
  const runs = [];
  // A later run finds what the earlier ones kept in the home and the keyring.
  const start = async (env = {}) => {
    const brinkel = await startBrinkel({ home: home.dir, endpoints: fake.endpoints, env });
    runs.push(brinkel);
    return brinkel;
  };
  try {
    await body({ home, fake, start, stopFake, restartFake });
  } catch (error) {
    if (runs.length > 0) error.message += `\n--- brinkel stderr ---\n${runs.at(-1).stderr().slice(-4000)}`;
    error.message += `\n--- fake stderr ---\n${fake.stderr().slice(-2000)}`;
    for (const state of await takePageStates()) error.message += `\n${state}`;
    throw error;
  } finally {
    for (const brinkel of runs) await brinkel.stop();
    await fake.stop();
    home.remove();
  }
}
