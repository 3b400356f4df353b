#pragma once
// The user's rules and learned corrections in the form the finishing pipeline applies them: the words
// whose capitals no rule may change, the dictionary phrases followed by the learned corrections, and
// the snippet phrases. Building them costs far more than applying them, so they are built once per
// change of the rules and shared by every transcript until the next change.

#include "core/rules/LearnedCorrections.h"
#include "core/rules/SnippetExpander.h"
#include "core/rules/TextRules.h"
#include "core/rules/Vocabulary.h"
#include "text/KeepCasing.h"

#include <unicode/unistr.h>

namespace sorvane::core {

class CompiledRules {
public:
    // No rules at all: nothing is replaced and no word is protected.
    CompiledRules();
    CompiledRules(const TextRules& rules, const LearnedCorrections& learned);

    const text::KeepCasing& keepCasing() const { return keepCasing_; }
    // The dictionary, then the learned corrections (the first pass, before cleaning).
    icu::UnicodeString applyDictionary(const icu::UnicodeString& text) const {
        return dictionary_.apply(text);
    }
    // The dictionary with the learned corrections, then the snippets (the pass after cleaning).
    icu::UnicodeString apply(const icu::UnicodeString& text) const {
        return snippets_.apply(dictionary_.apply(text));
    }

private:
    text::KeepCasing keepCasing_;
    Vocabulary::Compiled dictionary_;
    SnippetExpander::Compiled snippets_;
};

} // namespace sorvane::core
