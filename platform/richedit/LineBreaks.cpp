/*
 * Each conversion walks the text once, copying whole the stretches between the breaks it replaces;
 * copiedTo marks where the next stretch starts.
 */
#include "richedit/LineBreaks.h"

#include <algorithm>

AnsiString WithCrLfLineBreaks(std::string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    std::size_t copiedTo = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        result.append(text, copiedTo, i - copiedTo);
        result += "\r\n";
        // The LF of a pair is passed over, or CR LF would come out as two breaks; LF CR does give
        // two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        copiedTo = i + 1;
    }
    result.append(text, copiedTo);
    return result;
}

bool HasCrLfLineBreaksOnly(std::string_view text)
{
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        // Testing for index 0 first keeps text[i - 1] in range.
        if (i == 0 || text[i - 1] != '\r')
            return false;
    }
    // Every LF follows a CR, so as many CRs as LFs means none stands alone.
    return std::count(text.begin(), text.end(), '\r') == std::count(text.begin(), text.end(), '\n');
}

AnsiString WithLfLineBreaks(std::string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    std::size_t copiedTo = 0;
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', copiedTo)) {
        result.append(text, copiedTo, i - copiedTo);
        result += '\n';
        // With a CR at 1, copying resumes at 3 after a pair, at 2 after a lone CR.
        copiedTo = i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
    }
    result.append(text, copiedTo);
    return result;
}
