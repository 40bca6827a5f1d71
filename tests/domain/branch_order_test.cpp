/*
 * Checks the order in which branches are listed and a search that finds fields by name without
 * regard to ASCII case. The two fold case differently: branch names fold by Unicode rules, field
 * names fold A to Z and leave other letters alone. Each test is a table whose rows are run through
 * the function and compared as plain strings.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/branch_order.hpp"
#include "domain/name_lookup.hpp"

namespace brinkel {
namespace {

// The defaults let a row name just what it tests; equal object ids of "0" keep the id from
// deciding unless a row sets it.
CatalogBranch branch(std::string name, std::string object_id = "0", bool is_default = false)
{
    return CatalogBranch{std::move(name), std::move(object_id), is_default, false};
}

TEST(CompareBranchesDefaultFirst, StableSortTable)
{
    struct Row {
        char const* name;
        std::vector<CatalogBranch> input;
        std::vector<std::string> order; // name/object id
    };
    // In the first row "A" and "a" tie once folded, so their bytes decide, 0x41 before 0x61, and
    // "b" follows both.
    std::vector<Row> const rows = {
        {"case ties then exact bytes", {branch("b"), branch("A"), branch("a")}, {"A/0", "a/0", "b/0"}},
        {"default first whatever its name", {branch("alpha"), branch("zeta", "0", true), branch("Beta")}, {"zeta/0", "alpha/0", "Beta/0"}},
        {"object id breaks a full tie", {branch("x", "2"), branch("x", "1")}, {"x/1", "x/2"}},
        // Unicode lower case: Ä1 folds to ä1, after ä0; a bytewise or ASCII-only fold would put it first.
        {"Unicode case folding", {branch("Ä1"), branch("ä0")}, {"ä0/0", "Ä1/0"}},
        {"prefix first", {branch("main-2"), branch("MAIN")}, {"MAIN/0", "main-2/0"}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto sorted = row.input;
        // A stable sort leaves entries that compare equal in input order. The object id row is
        // given as 2, 1 and expects 1, 2, so the comparison itself has to break that tie.
        std::stable_sort(sorted.begin(), sorted.end(), compare_branches_default_first);
        std::vector<std::string> order;
        for (auto const& b : sorted)
            order.push_back(b.name + "/" + b.object_id);
        EXPECT_EQ(order, row.order);
    }
}

struct Field {
    std::string name;
    std::string value;
};

TEST(FindNextByNameIgnoringAsciiCase, CollectsEveryMatchInOrder)
{
    std::vector<Field> const fields = {
        {"System.Tags", "1"}, {"system.tags", "2"}, {"System.Tag", "3"}, {"SYSTEM.TAGS", "4"}, {"Systém.Tags", "5"}};
    struct Row {
        char const* wanted;
        std::vector<std::string> values;
    };
    std::vector<Row> const rows = {
        {"system.TAGS", {"1", "2", "4"}},
        {"System.Tag", {"3"}},
        {"SYSTÉM.TAGS", {}}, // only A to Z fold
        {"", {}},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.wanted);
        // The search moves this position past each match, so the loop resumes behind the last hit.
        // It must end at fields.size() even when nothing matched, or a caller's loop could not
        // tell that the list is used up.
        std::size_t position = 0;
        std::vector<std::string> values;
        while (auto found = find_next_by_name_ignoring_ascii_case(std::span<Field const>(fields), position, row.wanted,
                                                                  [](Field const& f) { return f.name; }))
            values.push_back(found->value);
        EXPECT_EQ(values, row.values);
        EXPECT_EQ(position, fields.size());
    }
}

} // namespace
} // namespace brinkel
