// Every view and state in English, light, passes the accessibility audit at both window sizes, and
// every modal keeps the focus.
import { auditEveryViewTest } from "./lib/audit_walk.mjs";

auditEveryViewTest("en", "light");
