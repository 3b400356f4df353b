/*
 * Gathers the casing, dictionary and snippets that text rules yield; learned corrections feed the
 * first two, not the snippets.
 */
#include "core/rules/CompiledRules.h"

namespace sorvane::core {

CompiledRules::CompiledRules() : dictionary_(std::vector<DictionaryEntry>{}) {}

CompiledRules::CompiledRules(const TextRules& rules, const LearnedCorrections& learned)
    : keepCasing_(rules.keepCasing(learned)), dictionary_(rules.compiledDictionary(learned)),
      snippets_(rules.snippets) {}

} // namespace sorvane::core
