/*
 * Looks up desktop entries in two directions: from a window's ids or class to a display name, and
 * from a running program to an entry id. Both read files through a small line parser, value, which
 * keeps the best translation it meets. Callers pass in the folder list, normally from
 * applicationFolders, and its order decides which of several matching entries wins. Nothing is
 * cached, so each lookup reads the disk again. Files that cannot be read are treated as having no
 * answer rather than as errors.
 */
#include "core/apps/DesktopEntries.h"

#include "core/base/DataFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace sorvane::core::DesktopEntries {

namespace fs = std::filesystem;

namespace {

// A trailing carriage return goes too, so files with CRLF line ends parse the same way.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        switch (s[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Unknown escapes keep their backslash, so "\;" comes out unchanged for whoever reads
            // the value next.
            out += '\\';
            out += s[i];
        }
    }
    return out;
}

// The translation keys to try for a locale, best first; the last one is the untranslated key.
std::vector<std::string> localeKeys(std::string_view key, std::string_view locale) {
    std::string lang(locale), country, modifier;
    // The modifier must be cut off first: it follows the codeset, so erasing from the dot would
    // take it along. "de_CH.UTF-8@euro" gives modifier "euro", then "de_CH", then country "CH" and
    // language "de".
    if (const auto at = lang.find('@'); at != std::string::npos) {
        modifier = lang.substr(at + 1);
        lang.erase(at);
    }
    if (const auto dot = lang.find('.'); dot != std::string::npos) lang.erase(dot);
    if (const auto underscore = lang.find('_'); underscore != std::string::npos) {
        country = lang.substr(underscore + 1);
        lang.erase(underscore);
    }
    std::vector<std::string> keys;
    const std::string k(key);
    if (!lang.empty() && lang != "C" && lang != "POSIX") {
        if (!country.empty() && !modifier.empty())
            keys.push_back(k + "[" + lang + "_" + country + "@" + modifier + "]");
        if (!country.empty()) keys.push_back(k + "[" + lang + "_" + country + "]");
        if (!modifier.empty()) keys.push_back(k + "[" + lang + "@" + modifier + "]");
        keys.push_back(k + "[" + lang + "]");
    }
    keys.push_back(k);
    return keys;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 127 can be in a plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The entry's text; none unless it is a regular file (a FIFO among the entries must not block the scan).
std::optional<std::string> readFile(const fs::path& path) {
    try {
        return DataFiles::read(path, std::uintmax_t(1) << 20);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
}

// The Name of the entry in file, unless it is hidden or has none.
std::optional<std::string> nameOf(const fs::path& file, std::string_view locale) {
    const auto contents = readFile(file);
    if (!contents) return std::nullopt;
    // An empty locale makes value look for the untranslated key alone, which is right for flags.
    if (value(*contents, "Hidden", "") == "true") return std::nullopt;
    auto name = value(*contents, "Name", locale);
    if (name && name->empty()) return std::nullopt;
    return name;
}

// The desktop files of the folders, in order of precedence.
std::vector<fs::path> desktopFiles(const std::vector<fs::path>& folders) {
    std::vector<fs::path> files;
    for (const auto& folder : folders) {
        std::error_code error;
        std::vector<fs::path> here;
        // A missing or unreadable folder sets error and simply adds nothing; an error midway keeps
        // the files gathered so far.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".desktop") here.push_back(it->path());
        // Directory order is unspecified, so sorting within each folder makes the winner among
        // several matches repeatable, while the folders keep their precedence.
        std::sort(here.begin(), here.end());
        files.insert(files.end(), here.begin(), here.end());
    }
    return files;
}

} // namespace

std::optional<std::string> value(std::string_view contents, std::string_view key, std::string_view locale) {
    const auto wanted = localeKeys(key, locale);
    std::vector<std::optional<std::string>> found(wanted.size());
    bool inEntry = false;
    std::size_t pos = 0;
    // The test is <= so that pos can rest on the end of the text; each round sets pos past the
    // line's newline, and after the last line it becomes size + 1, which ends the loop.
    while (pos <= contents.size()) {
        auto end = contents.find('\n', pos);
        if (end == std::string_view::npos) end = contents.size();
        const std::string_view line = trim(contents.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header switches reading off, so a Name belonging to an action
            // further down is not taken for the application's.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = trim(line.substr(0, eq));
        // The first occurrence of a key wins. Results are stored by rank in wanted, so a
        // "Name[de]" late in the file still beats a plain "Name" above it.
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (name == wanted[i] && !found[i]) found[i] = unescape(trim(line.substr(eq + 1)));
    }
    for (auto& f : found)
        if (f) return f;
    return std::nullopt;
}

std::vector<fs::path> applicationFolders() {
    std::vector<fs::path> out;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome)
        out.push_back(fs::path(dataHome) / "applications");
    else if (home && *home)
        out.push_back(fs::path(home) / ".local/share/applications");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // An empty variable counts as unset and gets the default pair.
    std::string_view dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty()) out.push_back(fs::path(dir) / "applications");
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return out;
}

std::optional<std::string> readableName(const std::vector<fs::path>& folders,
                                        const std::vector<std::string>& ids, std::string_view windowClass,
                                        std::string_view locale) {
    for (const auto& id : ids) {
        // A slash in the id would let the path below lead out of the folder.
        if (id.empty() || id.find('/') != std::string::npos) continue;
        for (const auto& folder : folders) {
            // The suffix is joined as text because ids contain dots: replace_extension would turn
            // "org.gnome.TextEditor" into "org.gnome.desktop".
            const fs::path file = folder / (id + ".desktop");
            std::error_code error;
            // The first existing file settles the search, even when nameOf returns none. A hidden
            // entry in the user's folder therefore masks one of the same name in a system folder.
            if (fs::is_regular_file(file, error)) return nameOf(file, locale);
        }
    }
    // Listing the folders is put off until here, so an exact file name costs only a few file
    // checks.
    const auto files = desktopFiles(folders);
    for (const auto& id : ids) {
        if (id.empty()) continue;
        const std::string wanted = lower(id) + ".desktop";
        for (const auto& file : files)
            if (lower(file.filename().string()) == wanted) return nameOf(file, locale);
    }
    if (windowClass.empty()) return std::nullopt;
    for (const auto& file : files) {
        // The costliest step comes last, since it may open every entry. The class must match
        // exactly, including case.
        const auto contents = readFile(file);
        if (contents && value(*contents, "StartupWMClass", "") == windowClass) return nameOf(file, locale);
    }
    return std::nullopt;
}

std::string userLocale() {
    // Variables that are set but empty are passed over, so LC_ALL="" still lets LANG decide.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

std::string execProgram(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    // any records that the current word had quotes, so that "" counts as a word although it holds
    // no characters.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == '\\' && quoted && i + 1 < exec.size()) {
            word += exec[++i];
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any || !word.empty()) words.push_back(std::move(word));
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    if (any || !word.empty()) words.push_back(std::move(word));
    std::size_t first = 0;
    // For "env A=1 /usr/bin/foot -e x", first moves from 1 to 2 and the result is "foot".
    if (!words.empty() && fs::path(words[0]).filename() == "env") {
        first = 1;
        while (first < words.size() && words[first].find('=') != std::string::npos)
            ++first;
    }
    if (first >= words.size()) return {};
    return fs::path(words[first]).filename().string();
}

std::optional<std::string> idForProgram(const std::vector<fs::path>& folders, std::string_view program) {
    // execProgram returns an empty string for a line without a program, so an empty argument would
    // match such an entry. A name with a slash could not match at all, and returning here saves
    // the scan.
    if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
    for (const auto& file : desktopFiles(folders)) {
        const auto contents = readFile(file);
        if (!contents || value(*contents, "Hidden", "") == "true" ||
            value(*contents, "NoDisplay", "") == "true")
            continue;
        const auto exec = value(*contents, "Exec", "");
        // stem drops only the last extension, so "org.gnome.TextEditor.desktop" keeps its inner
        // dots.
        if (exec && execProgram(*exec) == program) return file.stem().string();
    }
    return std::nullopt;
}

} // namespace sorvane::core::DesktopEntries
