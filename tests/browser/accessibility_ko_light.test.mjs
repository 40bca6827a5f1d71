// Every view and state in Korean, light, passes the accessibility audit at both window sizes, and
// every modal keeps the focus.
import { auditEveryViewTest } from "./lib/audit_walk.mjs";

auditEveryViewTest("ko", "light");
