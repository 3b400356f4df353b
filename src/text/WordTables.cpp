/*
 * Builds each word table on its first use and hands out a reference to that single copy, which
 * stays valid until the program ends.
 */
#include "text/WordTables.h"

namespace sorvane::text::WordTables {

const Chars::WordSet& weekdays() {
    static const Chars::WordSet words{
        "monday",   "tuesday",  "wednesday",  "thursday", "friday",  "saturday",  "sunday",  "montag",
        "dienstag", "mittwoch", "donnerstag", "freitag",  "samstag", "sonnabend", "sonntag", "lundi",
        "mardi",    "mercredi", "jeudi",      "vendredi", "samedi",  "dimanche"};
    return words;
}

const Chars::WordSet& months() {
    // Names that languages share stand once: april, august, september and november serve English
    // and German, mai serves German and French.
    static const Chars::WordSet words{
        "january",   "february", "march",    "april",     "may",     "june",     "july",    "august",
        "september", "october",  "november", "december",  "januar",  "februar",  "märz",    "mai",
        "juni",      "juli",     "oktober",  "dezember",  "janvier", "février",  "mars",    "avril",
        "juin",      "juillet",  "août",     "septembre", "octobre", "novembre", "décembre"};
    return words;
}

const Chars::WordSet& abbreviations() {
    // The inner full stop of "z.b" belongs to the word; the closing one does not.
    static const Chars::WordSet words({"etc", "inc", "ltd", "co", "corp", "mr", "mrs", "ms", "dr", "jr", "sr",
                                       "vs", "usw", "bzw", "evtl", "ca", "z.b"});
    return words;
}

} // namespace sorvane::text::WordTables
