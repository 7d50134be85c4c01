/*
 * Finds, for each .h and .cpp under a source folder, the includes of which the file names nothing.
 * WithoutComments blanks comments, and for name-gathering also literal contents, and Tokens splits
 * what is left. DeclaredNames runs a DeclarationReader over a project header to collect its
 * namespace-level names and class members, while WordsOf collects the identifiers a file mentions,
 * marking those reached after '.' or "->". IncludeCheck joins these per file: a quoted include is
 * used when the file names a declared name or reaches a member, and an angled one asks
 * LibraryFamily. A source also borrows the names of its own headers that those headers do not
 * include themselves, and each header is parsed once per run.
 */
#include "unused_includes.h"

#include "include_families.h"
#include "include_house.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsIdentifier(const std::string& token)
{
  // A word starting with a digit is no identifier, so number tokens never count as names.
  return !token.empty() && !std::isdigit(static_cast<unsigned char>(token[0])) && IsWordChar(token[0]);
}

// R"x(...)x", also with the u8, u, U and L prefixes; the quote is at `quote`.
bool OpensRawString(const std::string& text, std::size_t quote)
{
  // Needs an R right before the quote; a u8, u, U or L before that R is stepped over below.
  if (quote == 0 || text[quote - 1] != 'R')
    return false;
  std::size_t start = quote - 1;
  for (const char* prefix : {"u8", "u", "U", "L"}) {
    const std::size_t length = std::char_traits<char>::length(prefix);
    if (start >= length && text.compare(start - length, length, prefix) == 0) {
      start -= length;
      break;
    }
  }
  // What comes before must not be a word character: in `kRaw = R"x(` a space comes before the R,
  // while a name that merely ends in R, followed by a string, opens no raw string.
  return start == 0 || !IsWordChar(text[start - 1]);
}

// One past the literal that opens at `at` with `quote` (" or ').
std::size_t LiteralEnd(const std::string& text, std::size_t at, char quote)
{
  // A backslash skips the next character, so an escaped quote does not close the literal; a
  // newline ends an unclosed literal, so a stray quote blanks at most the rest of its line.
  std::size_t end = at + 1;
  while (end < text.size() && text[end] != quote && text[end] != '\n')
    end += text[end] == '\\' ? 2 : 1;
  // For `"ab";` starting at 0, end stops at the closing quote at 3 and 4 is returned; min keeps an
  // unclosed literal within the text.
  return std::min(end + 1, text.size());
}

std::size_t RawStringEnd(const std::string& text, std::size_t quote)
{
  const std::size_t open = text.find('(', quote);
  if (open == std::string::npos)
    return text.size();
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) about a literal + a temporary.
  std::string close = ")";
  // The delimiter is whatever lies between the quote and '(': R"x(...)x" closes at )x" and
  // R"(...)" closes at )"; a missing '(' or a missing close takes the rest of the text.
  close.append(text, quote + 1, open - quote - 1);
  close += '"';
  const std::size_t end = text.find(close, open);
  return end == std::string::npos ? text.size() : end + close.size();
}

// Preprocessor lines with their continuations, each joined into one.
bool IsDirective(const std::string& line)
{
  const std::size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '#';
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::vector<std::string> Tokens(const std::string& text)
{
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (IsWordChar(c)) {
      std::size_t end = i;
      // A token that starts with a digit also takes '.' and '\'', so 3.14 and 1'000'000 stay one
      // token each, which IsIdentifier then rejects; the test is on the first character c.
      while (end < text.size() && (IsWordChar(text[end]) || (std::isdigit(static_cast<unsigned char>(c)) &&
                                                             (text[end] == '.' || text[end] == '\''))))
        ++end;
      tokens.push_back(text.substr(i, end - i));
      i = end;
    } else if (text.compare(i, 2, "::") == 0) {
      // '::' is kept whole; every other punctuation character is its own token, including the '-'
      // and '>' of "->", which WordsOf relies on.
      tokens.emplace_back("::");
      i += 2;
    } else {
      tokens.emplace_back(1, c);
      ++i;
    }
  }
  return tokens;
}

bool IsKeyword(const std::string& word)
{
  static const std::set<std::string> keywords = {
    "alignas",   "alignof",       "auto",     "bool",      "char",     "class",        "const",    "consteval",
    "constexpr", "constinit",     "decltype", "default",   "delete",   "double",       "else",     "enum",
    "explicit",  "extern",        "false",    "final",     "float",    "friend",       "if",       "inline",
    "int",       "long",          "mutable",  "namespace", "noexcept", "nullptr",      "operator", "override",
    "private",   "protected",     "public",   "requires",  "return",   "short",        "signed",   "sizeof",
    "static",    "static_assert", "struct",   "template",  "this",     "thread_local", "throw",    "true",
    "typedef",   "typename",      "union",    "unsigned",  "using",    "virtual",      "void",     "volatile"};
  return keywords.count(word) != 0;
}

bool IsClassKey(const std::string& token)
{
  return token == "class" || token == "struct" || token == "union" || token == "enum";
}

// The index one past the bracket that closes the one at `open`.
std::size_t PastClosing(const std::vector<std::string>& tokens, std::size_t open, const char* opening,
                        const char* closing)
{
  // `open` must index the opening token; an unbalanced bracket returns tokens.size(), which ends
  // every loop that uses it.
  int depth = 0;
  for (std::size_t k = open; k < tokens.size(); ++k) {
    if (tokens[k] == opening)
      ++depth;
    else if (tokens[k] == closing && --depth == 0)
      return k + 1;
  }
  return tokens.size();
}

// Reads the declarations at namespace level: class, enum and function bodies are
// stepped over, namespace bodies are entered; a class's body gives its members.
class DeclarationReader {
public:
  // The reader fills the caller's HeaderNames through names_, so that object must outlive the
  // reader.
  explicit DeclarationReader(HeaderNames& names) : names_(names) {}

  void Read(const std::vector<std::string>& tokens)
  {
    std::vector<std::string> statement;
    bool named = false;
    for (std::size_t i = 0; i < tokens.size();) {
      const std::string& token = tokens[i];
      // Bodies of namespace, inline namespace and extern "C" are entered, not skipped: the
      // statement is cleared and reading goes on inside, and their closing '}' later ends an empty
      // statement that names nothing.
      if (token == "{" && OpensNamespace(statement)) {
        statement.clear();
        ++i;
      } else if (token == "{") {
        const std::size_t end = PastClosing(tokens, i, "{", "}");
        // `named` keeps a statement from being named twice: for "struct tB { ... };" the '{' names
        // tB and reads its members, and the ';' after the body then adds nothing. A second brace
        // in a statement already named counts as Other and is only skipped.
        const Kind kind = named ? Kind::Other : Name(statement);
        named = true;
        if (kind == Kind::Enum)
          AddEnumerators(tokens, i + 1, end - 1);
        else if (kind == Kind::Class)
          ReadMembers(tokens, i + 1, end - 1);
        // A function's body ends its declaration; a class's or an initializer's is followed by ';'.
        if (kind == Kind::Function) {
          // After a function body the next declaration starts with no ';' in between; without the
          // clear it would join the function's statement and be lost, as with an operator defined
          // inline.
          statement.clear();
          named = false;
        }
        i = end;
      } else if (token == ";" || token == "}") {
        if (!named)
          Name(statement);
        statement.clear();
        named = false;
        ++i;
      } else {
        statement.push_back(token);
        ++i;
      }
    }
  }

private:
  enum class Kind { Function, Enum, Class, Other };

  static bool OpensNamespace(const std::vector<std::string>& s)
  {
    return !s.empty() &&
           (s[0] == "namespace" || s[0] == "extern" || (s[0] == "inline" && s.size() > 1 && s[1] == "namespace"));
  }

  // Drops keywords, punctuation, and the empty string that LastNameBefore gives when it finds
  // nothing.
  void Add(const std::string& name)
  {
    if (IsIdentifier(name) && !IsKeyword(name))
      names_.Names.insert(name);
  }

  // The last name before the first of `stops` at parenthesis depth 0, from `from`.
  static std::string LastNameBefore(const std::vector<std::string>& s, std::size_t from,
                                    const std::set<std::string>& stops)
  {
    // Parentheses are tracked but '<' and '>' are not, so "constexpr std::array<int, 2> kPair"
    // with stops =, [ and { gives kPair, the last identifier that is not a keyword; empty stops
    // give the last such name in the whole statement.
    std::string last;
    int depth = 0;
    for (std::size_t k = from; k < s.size(); ++k) {
      if (s[k] == "(")
        ++depth;
      else if (s[k] == ")")
        --depth;
      else if (depth == 0 && stops.count(s[k]))
        break;
      else if (depth == 0 && IsIdentifier(s[k]) && !IsKeyword(s[k]))
        last = s[k];
    }
    return last;
  }

  Kind Name(const std::vector<std::string>& s)
  {
    std::size_t b = 0;
    // Leading template<...> heads and [[...]] attributes are stepped over, so in "template
    // <typename T, int N = 3> struct tBox" reading starts at struct, and T and N never become
    // names.
    while (b + 1 < s.size() && ((s[b] == "template" && s[b + 1] == "<") || (s[b] == "[" && s[b + 1] == "[")))
      b = s[b] == "template" ? PastClosing(s, b + 1, "<", ">") : PastClosing(s, b, "[", "]");
    if (b >= s.size())
      return Kind::Other;
    const std::string& first = s[b];
    const auto has = [&](const char* token) { return std::find(s.begin() + b, s.end(), token) != s.end(); };
    if (first == "namespace" || first == "static_assert") {
      // A namespace alias such as "namespace fs = std::filesystem" names fs; a plain namespace
      // line or a static_assert names nothing.
      if (first == "namespace" && has("=") && b + 1 < s.size())
        Add(s[b + 1]);
      return Kind::Other;
    }
    if (first == "using" || first == "typedef") {
      if (b + 1 < s.size() && s[b + 1] == "namespace")
        return Kind::Other;
      // "using Scalar = ..." names Scalar. "typedef void (*Callback)(int)" names the last name
      // inside the first parentheses, Callback. "using std::swap" and "typedef int Legacy" name
      // their last name.
      if (first == "using" && has("="))
        Add(s[b + 1]);
      else if (first == "typedef" && has("("))
        Add(LastNameBefore(s, std::find(s.begin() + b, s.end(), "(") - s.begin() + 1, {")"}));  // (*Name)(...)
      else
        Add(LastNameBefore(s, b, {}));
      return Kind::Other;
    }
    int depth = 0;
    // The search for class, struct, union or enum stops at the first '(' outside angle brackets,
    // so a class key inside a parameter list is not taken; "enum class Kind : int" meets enum
    // first and names Kind, stopping at ':'.
    for (std::size_t k = b; k < s.size() && !(depth == 0 && s[k] == "("); ++k) {
      depth += s[k] == "<" ? 1 : s[k] == ">" ? -1 : 0;
      if (depth == 0 && IsClassKey(s[k])) {
        Add(LastNameBefore(s, k + 1, {"{", ":", ";"}));
        return s[k] == "enum" ? Kind::Enum : Kind::Class;
      }
    }
    const auto equals = std::find(s.begin() + b, s.end(), "=");
    const auto paren = std::find(s.begin() + b, s.end(), "(");
    // A '(' before any '=' marks a function, and so does operator; "inline const QString
    // kTitle("x")" reads as a function too and still names kTitle, since its statement ends at ';'
    // anyway.
    if (paren < equals || has("operator")) {
      // Every name called at depth 0: a macro in front of a declaration reads as one statement.
      depth = 0;
      // Starts one past the first token so that s[k - 1] exists; "QString Name(int kind)" adds
      // Name, and for "operator==(" the token before '(' is '=', which Add drops.
      for (std::size_t k = b + 1; k < s.size(); ++k) {
        if (s[k] == "(" && depth++ == 0)
          Add(s[k - 1]);
        else if (s[k] == ")")
          --depth;
      }
      return Kind::Function;
    }
    // A variable or a lambda: the last name before '=', '[' or '{', as kPi in "constexpr double
    // kPi = 3.14" or kCount in "extern const int kCount".
    Add(LastNameBefore(s, b, {"=", "[", "{"}));
    return Kind::Other;
  }

  void AddEnumerators(const std::vector<std::string>& tokens, std::size_t from, std::size_t to)
  {
    // A name is expected after the opening brace and after each depth-0 comma; initializers are
    // skipped while their parentheses and braces are counted, so "kTwo = (kOne << 1)" adds kTwo
    // only, and a trailing comma adds nothing.
    bool expectName = true;
    int depth = 0;
    for (std::size_t k = from; k < to; ++k) {
      const std::string& token = tokens[k];
      if (token == "(" || token == "{")
        ++depth;
      else if (token == ")" || token == "}")
        --depth;
      else if (depth == 0 && token == ",")
        expectName = true;
      else if (expectName && depth == 0) {
        Add(token);
        expectName = false;
      }
    }
  }

  void ReadMembers(const std::vector<std::string>& tokens, std::size_t from, std::size_t to)
  {
    // A ':' right after one of these words ends an access label and drops the words before it, so
    // a macro with no ';', such as Q_OBJECT, goes away with the label; a bit-field's ':' follows
    // no such word and stays.
    static const std::set<std::string> access = {"public", "protected", "private", "signals",
                                                 "slots",  "Q_SIGNALS", "Q_SLOTS"};
    std::vector<std::string> statement;
    for (std::size_t k = from; k < to;) {
      const std::string& token = tokens[k];
      if (token == "{") {
        // A member function's body ends its declaration; an initializer's is followed by ';'.
        const std::size_t end = PastClosing(tokens, k, "{", "}");
        // A brace initializer like "ViewDirection{0, 1, 0}" or a nested type's body has no '(' in
        // its statement; its braces are skipped and the statement waits for its ';' without the
        // tokens inside them.
        if (std::find(statement.begin(), statement.end(), "(") != statement.end()) {
          AddMember(statement);
          statement.clear();
        }
        k = end;
      } else if (token == ";" || (token == ":" && !statement.empty() && access.count(statement.back()))) {
        if (token == ";")
          AddMember(statement);
        statement.clear();
        ++k;
      } else {
        statement.push_back(token);
        ++k;
      }
    }
  }

  // A member the class brings itself: an override's name is its base's, and a nested
  // type is named with the class.
  void AddMember(const std::vector<std::string>& s)
  {
    const auto has = [&](const char* token) { return std::find(s.begin(), s.end(), token) != s.end(); };
    // An override, an operator, a friend, a member template, a nested type (whose fields
    // ReadMembers has already stepped over) and a static_assert bring no member.
    if (s.empty() || has("override") || has("operator") || s[0] == "friend" || s[0] == "template" || IsClassKey(s[0]) ||
        s[0] == "static_assert")
      return;
    const auto member = [&](const std::string& name) {
      if (IsIdentifier(name) && !IsKeyword(name))
        names_.Members.insert(name);
    };
    if (s[0] == "using") {
      // An alias names the word right after using; "using tBody::Draw" names its last name, Draw.
      member(has("=") && s.size() > 1 ? s[1] : LastNameBefore(s, 0, {}));
      return;
    }
    const auto equals = std::find(s.begin(), s.end(), "=");
    const auto paren = std::find(s.begin(), s.end(), "(");
    if (paren < equals) {
      // The name right before the first '(': "void PictureRay(...)" gives PictureRay, and a
      // constructor gives the class's own name.
      if (paren != s.begin())
        member(*(paren - 1));
      return;
    }
    // Fields declared together: "tVector Right, Up;".
    int depth = 0;
    std::vector<std::string> part;
    // Splits at commas outside <> and (), so "std::map<int, int> Marks" stays whole; the extra
    // pass at k == s.size() handles the last part, and ':' among the stops reads "unsigned Flags :
    // 3" as Flags.
    for (std::size_t k = 0; k <= s.size(); ++k) {
      if (k == s.size() || (depth == 0 && s[k] == ",")) {
        member(LastNameBefore(part, 0, {"=", "[", "{", ":"}));
        part.clear();
        continue;
      }
      depth += s[k] == "<" || s[k] == "(" ? 1 : s[k] == ">" || s[k] == ")" ? -1 : 0;
      part.push_back(s[k]);
    }
  }

  HeaderNames& names_;
};

struct Include {
  std::string target;  // as written between the quotes or brackets
  bool angled = false;
  // Said on its line ("// used: ..."), for a use no name shows: a derived class's
  // pointer passed as its base's needs the whole class.
  bool usedAsSaid = false;
  // The include as one canonical line with its spacing dropped: it is the key matched against the
  // own headers' includes and the text of a report.
  std::string Line() const { return "#include " + (angled ? "<" + target + ">" : "\"" + target + "\""); }
};

std::vector<Include> IncludesOf(const std::string& text)
{
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  static const std::regex said(R"(//\s*used:)");
  std::vector<Include> includes;
  const std::vector<std::string> lines = Lines(text);
  // WithoutComments keeps every newline, so code and lines match line for line. code finds an
  // include only outside comments, with its quoted target kept, and lines still holds the "//
  // used:" note.
  const std::vector<std::string> code = Lines(WithoutComments(text, true));
  for (std::size_t k = 0; k < code.size(); ++k) {
    std::smatch m;
    if (IsDirective(code[k]) && std::regex_search(code[k], m, include))
      includes.push_back({m[2].str(), m[1].str() == "<", std::regex_search(lines[k], said)});
  }
  return includes;
}

struct FileWords {
  std::set<std::string> All;
  std::set<std::string> Accessed;  // after '.' or "->"
};

// The names a file mentions outside comments, literals and its include lines.
FileWords WordsOf(const std::string& text)
{
  static const std::regex include(R"(^\s*#\s*include\b)");
  std::string code;
  // Literals are blanked, so a name inside a string is no use, and include lines are dropped, so a
  // header's own name in its include line does not count.
  for (const std::string& line : Lines(WithoutComments(text, false)))
    if (!std::regex_search(line, include))
      code += line + '\n';
  FileWords words;
  const std::vector<std::string> tokens = Tokens(code);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (!IsIdentifier(tokens[k]))
      continue;
    words.All.insert(tokens[k]);
    // Tokens splits "->" into '-' and '>', so "v.Camera->Eye" marks Camera after '.' and Eye after
    // "->".
    if (k > 0 && (tokens[k - 1] == "." || (k > 1 && tokens[k - 1] == ">" && tokens[k - 2] == "-")))
      words.Accessed.insert(tokens[k]);
  }
  return words;
}

bool AnyIn(const std::set<std::string>& names, const std::set<std::string>& words)
{
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return words.count(name) != 0; });
}

}  // namespace

std::string WithoutComments(const std::string& text, bool keepStrings)
{
  // Blanked characters become spaces and newlines stay, so the result keeps the input's length and
  // line numbers; the quotes of a literal stay and only its content is blanked.
  std::string out = text;
  const auto blank = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < out.size(); ++k)
      if (out[k] != '\n')
        out[k] = ' ';
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    std::size_t end = i + 1;
    // A line comment runs to the newline or to the end of the text.
    if (c == '/' && next == '/') {
      end = std::min(text.find('\n', i), text.size());
      blank(i, end);
    } else if (c == '/' && next == '*') {
      const std::size_t close = text.find("*/", i + 2);
      // An unclosed block comment blanks the rest of the text.
      end = close == std::string::npos ? text.size() : close + 2;
      blank(i, end);
    } else if (c == '"' || (c == '\'' && (i == 0 || !IsWordChar(text[i - 1])))) {
      // A quote after a digit or letter separates digits (1'000) and opens nothing.
      end = c == '"' && OpensRawString(text, i) ? RawStringEnd(text, i) : LiteralEnd(text, i, c);
      // With keepStrings the literal is kept but still stepped over, so a "//" inside it starts no
      // comment; a '"' in quotes opens a character literal, so its double quote starts no string.
      if (!keepStrings)
        blank(i + 1, end - 1);
    }
    // i always moves past a whole comment or literal, so nothing inside one is taken as the start
    // of another.
    i = end;
  }
  return out;
}

HeaderNames DeclaredNames(const std::string& headerText)
{
  static const std::regex define(R"(^\s*#\s*define\s+(\w+))");
  HeaderNames names;
  std::string code;
  bool continued = false;
  for (const std::string& line : Lines(WithoutComments(headerText, false))) {
    const bool directive = continued || IsDirective(line);
    // A line ending in a backslash keeps the next line a directive, so a multi-line #define's body
    // never reaches the declaration reader; only #define lines add a name, the macro's own.
    continued = directive && !line.empty() && line.back() == '\\';
    std::smatch m;
    if (!directive)
      code += line + '\n';
    else if (std::regex_search(line, m, define))
      names.Names.insert(m[1].str());
  }
  // Only the non-directive code, with its literals blanked, is read for declarations.
  DeclarationReader(names).Read(Tokens(code));
  return names;
}

namespace {

// The check of one tree, keeping what it read of each project header.
class IncludeCheck {
public:
  explicit IncludeCheck(const fs::path& srcDir) : srcDir_(srcDir) {}

  void Check(const fs::path& file, std::vector<std::string>& unused)
  {
    const std::string text = ReadText(file);
    const FileWords words = WordsOf(text);
    const std::vector<Include> includes = IncludesOf(text);
    // What the source's own headers name but do not include (`class QMenu;` and a
    // `QMenu* menu_` there) the source includes for them.
    FileWords ownWords;
    // ownWords gets only the own headers' names and never Accessed ones, so a member reached in an
    // own header does not keep an include.
    std::set<std::string> ownIncludes;
    for (const fs::path& header : OwnHeaders(file, text, includes)) {
      const std::string own = ReadText(header);
      const FileWords named = WordsOf(own);
      ownWords.All.insert(named.All.begin(), named.All.end());
      for (const Include& include : IncludesOf(own))
        ownIncludes.insert(include.Line());
    }
    for (const Include& include : includes) {
      // An include is used when its line says so, when the file itself names what it declares, or
      // when an own header names it without including it; if the own header already has the same
      // include line, the source's copy is flagged.
      const bool used = include.usedAsSaid || UsedIn(file, include, words) ||
                        (!ownIncludes.count(include.Line()) && UsedIn(file, include, ownWords));
      // Reported relative to srcDir with '/' separators, as in mid/C.cpp: #include "low/A.h".
      if (!used)
        unused.push_back(fs::relative(file, srcDir_).generic_string() + ": " + include.Line());
    }
  }

private:
  // The project header an include in quotes names; empty for none (the include house's to report).
  fs::path Resolve(const fs::path& file, const Include& include) const
  {
    // Tried under srcDir first, then beside the including file; lexically_normal makes the path
    // the same key in declared_ and comparable with a namesake path.
    for (const fs::path& dir : {srcDir_, file.parent_path()}) {
      const fs::path header = (dir / include.target).lexically_normal();
      if (fs::exists(header))
        return header;
    }
    return {};
  }

  const HeaderNames& Declared(const fs::path& header)
  {
    // Each header is parsed once per tree; the reference returned stays valid because std::map
    // never moves its elements.
    auto known = declared_.find(header);
    if (known == declared_.end())
      known = declared_.emplace(header, DeclaredNames(ReadText(header))).first;
    return known->second;
  }

  // A source's namesake header, and the headers of the classes whose members it defines
  // at the line's start ("void tMainWindow::Open()").
  std::vector<fs::path> OwnHeaders(const fs::path& file, const std::string& text, const std::vector<Include>& includes)
  {
    // Only lines that start in their first column are read: "void tW::Fill() {" gives tW, a
    // destructor's '~' is allowed, and an indented call inside a body is not read.
    static const std::regex definition(R"(^[\w:<>,*& ]*?\b(\w+)::~?\w+\s*\()");
    std::vector<fs::path> own;
    if (file.extension() != ".cpp")
      return own;
    std::set<std::string> defined;
    for (const std::string& line : Lines(WithoutComments(text, false))) {
      std::smatch m;
      if (!line.empty() && !std::isspace(static_cast<unsigned char>(line[0])) && std::regex_search(line, m, definition))
        defined.insert(m[1].str());
    }
    for (const Include& include : includes) {
      const fs::path header = include.angled ? fs::path() : Resolve(file, include);
      // An own header has the same folder and stem as the source, or declares a class whose
      // members this source defines; an angled include is never an own header.
      if (!header.empty() &&
          (header == fs::path(file).replace_extension(".h") || AnyIn(Declared(header).Names, defined)))
        own.push_back(header);
    }
    return own;
  }

  bool UsedIn(const fs::path& file, const Include& include, const FileWords& words)
  {
    if (include.angled) {
      const std::optional<Family> family = LibraryFamily(include.target);
      // A library header with no family is left unchecked and counts as used.
      return !family || family->NamedIn(words.All);
    }
    const fs::path header = Resolve(file, include);
    // An include naming no file counts as used, so only the include house reports it, and a
    // source's namesake header always counts as used.
    if (header.empty() || (file.extension() == ".cpp" && header == fs::path(file).replace_extension(".h")))
      return true;
    const HeaderNames& names = Declared(header);
    // Declared names count wherever they appear, but members count only after '.' or "->", so a
    // bare variable that shares a member's name keeps nothing.
    return AnyIn(names.Names, words.All) || AnyIn(names.Members, words.Accessed);
  }

  fs::path srcDir_;
  // Parsed names for each normalized header path, kept across all the files of one UnusedIncludes
  // run.
  std::map<fs::path, HeaderNames> declared_;
};

}  // namespace

std::vector<std::string> UnusedIncludes(const fs::path& srcDir)
{
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(srcDir))
    if (entry.is_regular_file() && (entry.path().extension() == ".h" || entry.path().extension() == ".cpp"))
      files.push_back(entry.path().lexically_normal());
  std::sort(files.begin(), files.end());
  // One check serves all the files, so each header is parsed once; srcDir is normalized so the
  // relative paths in the report come out plain.
  IncludeCheck check(srcDir.lexically_normal());
  std::vector<std::string> unused;
  for (const fs::path& file : files)
    check.Check(file, unused);
  return unused;
}
