/*
 * Turns script text into a time-sorted list of events, reading it line by line and splitting each
 * line into a time, a verb and the rest. A line that fails at any step adds one error and is
 * dropped, so a stored event has passed every check made here. Whether an object path exists is
 * not checked.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

// Stripping '\r' lets files with Windows line ends parse the same way.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Splits off the first whitespace-separated word.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  size_t n = 0;
  while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
  std::string_view w = rest.substr(0, n);
  rest = Trim(rest.substr(n));
  return w;
}

// The whole word must be a number: "1.5" passes, while "1.5s" fails because strtod stops at the s.
// The isfinite test turns away "inf" and "nan", which strtod accepts. The copy is needed because
// strtod wants a terminated string.
bool ParseTime(std::string_view s, double& out) {
  if (s.empty() || s.size() > 64) return false;
  std::string text(s);
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

struct VerbName {
  std::string_view name;
  ScriptVerb verb;
  bool takesKey;
};
constexpr VerbName kVerbs[] = {
    {"key-down", ScriptVerb::KeyDown, true},      {"key-up", ScriptVerb::KeyUp, true},
    {"key-press", ScriptVerb::KeyPress, true},    {"pointer-down", ScriptVerb::PointerDown, false},
    {"pointer-up", ScriptVerb::PointerUp, false}, {"click", ScriptVerb::Click, false},
};

}  // namespace

InputScript InputScript::Parse(std::string_view text, std::string fileName,
                               std::vector<std::string>& errors) {
  InputScript s;
  s.fileName_ = std::move(fileName);
  int lineNo = 0;
  size_t pos = 0;
  // With <=, text that ends in a newline yields one last empty line, which is skipped; nl + 1 then
  // moves pos past the end and stops the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = Trim(text.substr(pos, nl - pos));
    pos = nl + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& msg) {
      errors.push_back(s.fileName_ + ":" + std::to_string(lineNo) + ": " + msg);
    };
    std::string_view rest = line;
    std::string_view timeWord = NextWord(rest);
    std::string_view verbWord = NextWord(rest);
    ScriptEvent e;
    e.line = lineNo;
    if (!ParseTime(timeWord, e.time)) {
      fail("expected a time in seconds (a number >= 0), found \"" + std::string(timeWord) + "\"");
      continue;
    }
    const VerbName* verb = nullptr;
    for (auto& v : kVerbs)
      if (v.name == verbWord) verb = &v;
    if (!verb) {
      fail(verbWord.empty()
               ? std::string("missing verb")
               : "unknown verb \"" + std::string(verbWord) +
                     "\" (expected key-down, key-up, key-press, pointer-down, pointer-up or click)");
      continue;
    }
    e.verb = verb->verb;
    if (rest.empty()) {
      fail(std::string(verb->name) + (verb->takesKey ? " needs a key name" : " needs an object path"));
      continue;
    }
    if (verb->takesKey) {
      // The whole rest of the line is the name, so extra words after a key make it unknown.
      e.key = KeyFromName(rest);
      if (e.key == Key::None) {
        fail("unknown key \"" + std::string(rest) + "\"");
        continue;
      }
    } else {
      e.path = std::string(rest);
    }
    s.events_.push_back(std::move(e));
  }
  // The sort must be stable, so that a key-down and a key-up written for the same time keep their
  // order.
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return s;
}

std::string InputScript::Where(const ScriptEvent& e) const {
  return fileName_ + ":" + std::to_string(e.line);
}

}  // namespace eng
