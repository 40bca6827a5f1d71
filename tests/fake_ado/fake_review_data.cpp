/*
 * Builds the JSON of one sample review, which the fake serves for a pull request. The texts of the
 * changed files are constants, and small helpers wrap texts, comments and policies into objects
 * that default_review nests into one result. The caller's pull request supplies just the id and
 * name used for the reply's author; the rest is fixed. No state is kept, so a caller may change
 * the value it gets without touching a later one.
 */
#include "tests/fake_ado/fake_review_data.hpp"

#include <cstdint>
#include <string>

namespace brinkel::fake_ado {
namespace {

// The text starts right after the opening parenthesis, so the first line is the import and not an
// empty one. Against cart_after the loop in cartTotal goes and a single reduce comes, which gives
// a line diff both deleted and added lines.
constexpr char const* cart_before = R"(import { formatPrice } from "../shared/format";

export interface CartLine {
  sku: string;
  quantity: number;
  unitPrice: number;
}

export function cartTotal(lines: CartLine[]): number {
  let total = 0;
  for (const line of lines) {
    total += line.quantity * line.unitPrice;
  }
  return total;
}

export function cartSummary(lines: CartLine[]): string {
  return `${lines.length} items, ${formatPrice(cartTotal(lines))}`;
}
)";

// The first thread in default_review asks about the discount subtracted here, so change the two
// together.
constexpr char const* cart_after = R"(import { formatPrice } from "../shared/format";

export interface CartLine {
  sku: string;
  quantity: number;
  unitPrice: number;
  discount?: number;
}

export function cartTotal(lines: CartLine[]): number {
  return lines.reduce((total, line) => total + line.quantity * line.unitPrice - (line.discount ?? 0), 0);
}

export function cartSummary(lines: CartLine[]): string {
  const count = lines.reduce((sum, line) => sum + line.quantity, 0);
  return `${count} items, ${formatPrice(cartTotal(lines))}`;
}
)";

constexpr char const* card_form_after = R"(import { useState } from "react";

export function CardForm({ onSubmit }: { onSubmit: (card: string) => void }) {
  const [card, setCard] = useState("");
  return (
    <form onSubmit={(event) => { event.preventDefault(); onSubmit(card); }}>
      <label htmlFor="card">Card number</label>
      <input id="card" value={card} onChange={(event) => setCard(event.target.value)} />
      <button type="submit">Pay</button>
    </form>
  );
}
)";

constexpr char const* legacy_doc_before = R"(# Checkout (legacy)

The old checkout posts the cart to /cart/submit and redirects to the payment page.
It is kept until every store has moved to the new flow.
)";

constexpr char const* format_before = R"(export function formatPrice(cents: number): string {
  return "$" + (cents / 100).toFixed(2);
}
)";

constexpr char const* format_after = R"(const currency = new Intl.NumberFormat("en-US", { style: "currency", currency: "USD" });

export function formatPrice(cents: number): string {
  return currency.format(cents / 100);
}
)";

// A null text becomes JSON null and says that this side does not exist: no old text for an added
// file, no new text for a deleted one. An empty string stays a string, so an empty file remains
// distinct from a missing one.
nlohmann::json file(char const* path, char const* change_type, char const* old_text, char const* new_text)
{
    return {{"path", path},
            {"changeType", change_type},
            {"old", old_text ? nlohmann::json(old_text) : nlohmann::json()},
            {"new", new_text ? nlohmann::json(new_text) : nlohmann::json()}};
}

// Ids count within a thread, so both sample threads have a comment 1. A parent of 0 marks the
// comment that opens the thread; a reply gives the id of the comment it answers. One date fills
// both fields, as for a comment that was not edited.
nlohmann::json comment(std::uint32_t id, std::uint32_t parent, char const* author_id, char const* author_name,
                       char const* content, char const* date)
{
    return {{"id", id},
            {"parentCommentId", parent},
            {"author", {{"id", author_id}, {"displayName", author_name}}},
            {"content", content},
            {"publishedDate", date},
            {"lastUpdatedDate", date},
            {"commentType", "text"}};
}

nlohmann::json policy(char const* name)
{
    return {{"status", "approved"},
            {"configuration", {{"isBlocking", true}, {"isEnabled", true}, {"isDeleted", false},
                               {"type", {{"displayName", name}}}}}};
}

} // namespace

nlohmann::json default_review(nlohmann::json const& pull_request)
{
    // The fallbacks work for missing keys: without createdBy the empty object makes the next two
    // lines take theirs as well. The argument must be a JSON object, since value throws on other
    // types.
    nlohmann::json const creator = pull_request.value("createdBy", nlohmann::json::object());
    std::string const author_id = creator.value("id", std::string("u-reviewer"));
    std::string const author_name = creator.value("displayName", std::string("Pull Request Author"));
    // A brace list made up of pairs that start with a string becomes an object, another list an
    // array. So files, threads and policies are arrays of objects, and a new entry has to keep
    // this nesting.
    return {
        {"iterations", 2},
        {"files", {
            file("/src/checkout/cart.ts", "edit", cart_before, cart_after),
            file("/src/checkout/payment/card_form.tsx", "add", nullptr, card_form_after),
            file("/docs/legacy/checkout.md", "delete", legacy_doc_before, nullptr),
            file("/src/shared/format.ts", "edit", format_before, format_after),
        }},
        {"threads", {
            {{"id", 1}, {"status", "active"}, {"isDeleted", false},
             {"publishedDate", "2026-11-02T10:15:00Z"}, {"lastUpdatedDate", "2026-11-02T11:02:00Z"},
             {"comments", {
                 comment(1, 0, "u-jun", "Jun Seo", "Should the discount be capped at the line total?", "2026-11-02T10:15:00Z"),
                 comment(2, 1, author_id.c_str(), author_name.c_str(), "Good point, I will clamp it in the next push.",
                         "2026-11-02T11:02:00Z"),
             }}},
            {{"id", 2}, {"status", "fixed"}, {"isDeleted", false},
             {"publishedDate", "2026-11-02T09:40:00Z"}, {"lastUpdatedDate", "2026-11-02T09:55:00Z"},
             {"comments", {
                 comment(1, 0, "u-ada", "Ada Byrne", "Typo in the card label.", "2026-11-02T09:40:00Z"),
             }}},
        }},
        {"policies", {policy("Build"), policy("Minimum number of reviewers")}},
    };
}

} // namespace brinkel::fake_ado
