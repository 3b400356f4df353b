/*
 * Checks that TokenBuffer, which erases ranges and allows indexed edits, behaves like a plain
 * token list, and that tokens compare as the other tests assume. The random test applies each
 * operation to both containers and compares them in full before the next one, so a mismatch shows
 * up at the step that caused it. Calling take ends a buffer's use and hands back the remaining
 * tokens.
 */
#include "support/TextSupport.h"
#include "text/TokenBuffer.h"

#include <gtest/gtest.h>
#include <random>

using namespace sorvane::text;
using sorvane::testing::U;

// Random deletions near and far from the previous one must leave the buffer equal to a plain list.
TEST(TokenBuffer, DeletionsMatchAPlainList) {
    // A fixed seed makes the sequence of deletions repeatable, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        TokenList list;
        for (int i = 0; i < 40; ++i)
            list.push_back({U("w" + std::to_string(i)), i % 3 != 0, U(i % 2 ? " " : "")});
        TokenBuffer buffer(list);
        while (!list.empty()) {
            const std::size_t start = random() % list.size();
            // The range covers zero to three tokens and may run past the end. The list needs the
            // clamp below, while the buffer gets the raw end and has to clamp it itself.
            const std::size_t end = start + random() % 4;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(start),
                       list.begin() + static_cast<std::ptrdiff_t>(std::min(end, list.size())));
            buffer.erase(start, end);
            ASSERT_EQ(buffer.size(), list.size());
            for (std::size_t i = 0; i < list.size(); ++i)
                ASSERT_EQ(buffer[i], list[i]) << i;
            if (random() % 5 == 0 && !list.empty()) {
                // Edits through the buffer land on the right token.
                const std::size_t k = random() % list.size();
                buffer[k].space = U("\n");
                list[k].space = U("\n");
            }
        }
        EXPECT_TRUE(buffer.take().empty());
    }
    TokenBuffer whole(Tokens::split(U("a b c")));
    // Removes just "b", because the end is exclusive; "c" keeps its own space.
    whole.erase(1, 2);
    EXPECT_EQ(Tokens::join(whole.take()), U("a c"));
}

// Equality also covers the word flag and the exact spacing, not just the text.
TEST(Tok, TextsCompareByCanonicalEquivalence) {
    EXPECT_EQ((Tok{U("caf\u00e9"), true, U(" ")}), (Tok{U("cafe\u0301"), true, U(" ")}));
    EXPECT_NE((Tok{U("cafe"), true, U(" ")}), (Tok{U("cafe"), false, U(" ")}));
    EXPECT_NE((Tok{U("cafe"), true, U(" ")}), (Tok{U("cafe"), true, U("  ")}));
}
