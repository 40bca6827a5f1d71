#pragma once

// A bound on what the HTML tree builder makes of work item HTML. Bounding how deep the
// source nests is not enough: the builder reopens formatting elements at every text
// (reconstruction), clones them when end tags are misnested (the adoption agency) and
// compares every attribute with every other, so a few hundred bytes can make thousands of
// nodes. This pass reads the markup as the tokenizer does, follows the builder's stack of
// open elements and its list of active formatting elements, and writes the markup again in
// a form the parser reads token for token as this pass did, with only what can shape the
// kept tree, and with the tags dropped (their text kept) that would pass the bounds below.

#include <cstddef>
#include <string>
#include <string_view>

namespace brinkel::ado {

struct HtmlTreeBounds {
    // Open elements, the fragment's root not counted, including those the builder would
    // reopen at the next text.
    std::size_t depth = 512;
    // Active formatting elements after the last marker: what one text can reopen.
    std::size_t formatting = 16;
};

// Markup with the same kept elements, attributes and text for ordinary HTML, whose tree
// holds at most a small multiple of its tags and texts, none deeper than the bound.
std::string bound_html_tree(std::string_view html, HtmlTreeBounds bounds = {});

// How many entries of its stack and list the builder visits while it reads markup this pass
// wrote, counted by the same model: a short tag can make it walk the whole stack.
std::size_t html_tree_walk_steps(std::string_view parser_markup);

} // namespace brinkel::ado
