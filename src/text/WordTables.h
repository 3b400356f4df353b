#pragma once
// Word tables that several rules share, in one place: weekday and month names of the three rule
// languages (self-corrections, casing, and the tagger's "never a name" rule) and the abbreviations after
// which a full stop does not end a sentence (casing and the tone's punctuation).

#include "text/Chars.h"

namespace sorvane::text::WordTables {

// English, German and French weekday names, lower case.
const Chars::WordSet& weekdays();
// English, German and French month names, lower case.
const Chars::WordSet& months();
// Lower-case words after which a full stop does not end a sentence ("etc", "z.b").
const Chars::WordSet& abbreviations();

} // namespace sorvane::text::WordTables
