// Splitting command lines into words and reading assignments.
#include "words.h"

#include <strings.h>

namespace gwsh {

namespace {
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

// Quotes may open anywhere in a word and are dropped from its text: name="a b" becomes one word,
// name=a b, with `equals` 4 and `quoted` true. On failure `words` keeps those finished before the
// error.
bool split_words(std::string_view line, std::vector<Word> &words, std::string &error) {
    words.clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        Word word;
        word.offset = i;
        // Whether the value part (after '=') was quoted.
        bool value_quoted = false;
        while (i < n && !blank(line[i])) {
            const char c = line[i];
            if (c == '"' || c == '\'') {
                // `open` counts from 0, while the message counts columns from 1.
                const size_t open = i++;
                for (;;) {
                    if (i >= n) {
                        error = "a quote at column " + std::to_string(open + 1) + " is not closed";
                        return false;
                    }
                    if (line[i] == c) break;
                    // Only double quotes know the backslash; within single quotes it is an
                    // ordinary character. The step past it lets the push below take the next
                    // character even if that is a quote.
                    if (c == '"' && line[i] == '\\') {
                        if (++i >= n) {
                            error = "a backslash ends the line";
                            return false;
                        }
                    }
                    word.text.push_back(line[i++]);
                }
                // Steps over the closing quote. The word continues until a blank, and an empty
                // pair of quotes still yields a word with empty text.
                ++i;
                word.quoted = true;
                if (word.equals != std::string::npos) value_quoted = true;
                continue;
            }
            // The offset is taken in `text`, not in the line, because dropped quotes make the two
            // differ. Later signs belong to the value: a=b=c splits into a and b=c.
            if (c == '=' && word.equals == std::string::npos) word.equals = word.text.size();
            word.text.push_back(c);
            ++i;
        }
        // An assignment whose value is quoted keeps `quoted` for the value;
        // a quoted name alone does not make the value text.
        if (word.equals != std::string::npos) word.quoted = value_quoted;
        words.push_back(std::move(word));
    }
    return true;
}

// Relies on the `equals` and `quoted` that split_words left in the word. On failure `out` is not
// touched.
bool parse_assignment(const Word &word, Assignment &out, std::string &error) {
    if (word.equals == std::string::npos) {
        error = "'" + word.text + "' is not of the form name=value";
        return false;
    }
    if (word.equals == 0) {
        error = "'" + word.text + "' has no name before '='";
        return false;
    }
    out.name = word.text.substr(0, word.equals);
    out.value = word.text.substr(word.equals + 1);
    // x=null gives the null value and x="null" the text. "x"=null is null as well, since `quoted`
    // speaks only for the value once there is an assignment.
    out.null = !word.quoted && strcasecmp(out.value.c_str(), "NULL") == 0;
    if (out.null) out.value.clear();
    return true;
}

// `words` must come from splitting this same `line`, as their offsets index it. Quotes and inner
// blanks stay as typed, and the result points into `line`, so it must not outlive that text.
std::string_view rest_of_line(std::string_view line, const std::vector<Word> &words, size_t count) {
    if (count >= words.size()) return std::string_view();
    std::string_view rest = line.substr(words[count].offset);
    while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
    return rest;
}

}  // namespace gwsh
