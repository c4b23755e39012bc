// Build tool: compiles zavdesk's resource script (a small subset of the
// resource-script language: STRINGTABLE, MENU, TOOLBAR, ACCELERATORS) into
// C++ tables. Usage: rc_compile INPUT.rc OUTPUT.cpp
//
//   STRINGTABLE BEGIN  <id> "<text>"  ... END
//   <id> MENU BEGIN  POPUP "<text>" BEGIN ... END | MENUITEM "<text>", <id> | MENUITEM SEPARATOR  END
//   <id> TOOLBAR BEGIN  BUTTON <id> | SEPARATOR  END
//   <id> ACCELERATORS BEGIN  "<key sequence>", <id>  END
// Texts use C escapes (\n, \t, \\) and "" for a quote. Lines starting with
// "//" are comments.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Token {
  enum Kind { Word, Number, String, Comma, End } kind;
  std::string text;
  int line;
};

std::vector<Token> tokenize(const std::string& src) {
  std::vector<Token> out;
  int line = 1;
  std::size_t i = 0;
  while (i < src.size()) {
    const char c = src[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      while (i < src.size() && src[i] != '\n') ++i;
    } else if (c == ',') {
      out.push_back({Token::Comma, ",", line});
      ++i;
    } else if (c == '"') {
      std::string text;
      ++i;
      for (;;) {
        if (i >= src.size()) throw std::runtime_error("unterminated text at line " + std::to_string(line));
        if (src[i] == '"') {
          if (i + 1 < src.size() && src[i + 1] == '"') {
            text += "\\\"";
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (src[i] == '\n') throw std::runtime_error("line break in text at line " + std::to_string(line));
        if (src[i] == '\\' && i + 1 < src.size()) {
          text += src[i];
          text += src[i + 1];
          i += 2;
          continue;
        }
        text += src[i++];
      }
      out.push_back({Token::String, text, line});
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      std::string n;
      while (i < src.size() && std::isdigit(static_cast<unsigned char>(src[i]))) n += src[i++];
      out.push_back({Token::Number, n, line});
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::string w;
      while (i < src.size() && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_'))
        w += src[i++];
      out.push_back({Token::Word, w, line});
    } else {
      throw std::runtime_error(std::string("unexpected character '") + c + "' at line " +
                               std::to_string(line));
    }
  }
  out.push_back({Token::End, "", line});
  return out;
}

class Compiler {
 public:
  explicit Compiler(std::vector<Token> t) : toks_(std::move(t)) {}

  void run() {
    while (peek().kind != Token::End) {
      if (peek_word("STRINGTABLE")) {
        next();
        string_table();
      } else {
        const int id = number();
        const std::string kind = word();
        if (kind == "MENU")
          menu(id);
        else if (kind == "TOOLBAR")
          toolbar(id);
        else if (kind == "ACCELERATORS")
          accelerators(id);
        else
          fail("unknown resource kind " + kind);
      }
    }
  }

  std::string strings, menus, toolbars, accels;

 private:
  std::vector<Token> toks_;
  std::size_t pos_ = 0;

  const Token& peek() const { return toks_[pos_]; }
  const Token& next() { return toks_[pos_++]; }
  bool peek_word(const char* w) const { return peek().kind == Token::Word && peek().text == w; }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + " at line " + std::to_string(peek().line));
  }
  int number() {
    if (peek().kind != Token::Number) fail("number expected");
    return std::stoi(next().text);
  }
  std::string word() {
    if (peek().kind != Token::Word) fail("word expected");
    return next().text;
  }
  std::string text() {
    if (peek().kind != Token::String) fail("text expected");
    return next().text;
  }
  void expect_word(const char* w) {
    if (!peek_word(w)) fail(std::string(w) + " expected");
    next();
  }
  void comma() {
    if (peek().kind != Token::Comma) fail("',' expected");
    next();
  }

  void string_table() {
    expect_word("BEGIN");
    while (!peek_word("END")) {
      const int id = number();
      if (peek().kind == Token::Comma) next();
      strings += "    {" + std::to_string(id) + ", \"" + text() + "\"},\n";
    }
    next();
  }

  void menu_body(int id, int depth) {
    expect_word("BEGIN");
    while (!peek_word("END")) {
      const std::string w = word();
      if (w == "POPUP") {
        const std::string t = text();
        menus += "    {" + std::to_string(id) + ", " + std::to_string(depth) + ", MenuEntry::Popup, 0, \"" +
                 t + "\"},\n";
        menu_body(id, depth + 1);
        menus += "    {" + std::to_string(id) + ", " + std::to_string(depth) +
                 ", MenuEntry::EndPopup, 0, \"\"},\n";
      } else if (w == "MENUITEM") {
        if (peek_word("SEPARATOR")) {
          next();
          menus += "    {" + std::to_string(id) + ", " + std::to_string(depth) +
                   ", MenuEntry::Separator, 0, \"\"},\n";
        } else {
          const std::string t = text();
          comma();
          const int cmd = number();
          menus += "    {" + std::to_string(id) + ", " + std::to_string(depth) + ", MenuEntry::Item, " +
                   std::to_string(cmd) + ", \"" + t + "\"},\n";
        }
      } else {
        fail("POPUP or MENUITEM expected");
      }
    }
    next();
  }

  void menu(int id) { menu_body(id, 0); }

  void toolbar(int id) {
    expect_word("BEGIN");
    while (!peek_word("END")) {
      const std::string w = word();
      if (w == "BUTTON")
        toolbars += "    {" + std::to_string(id) + ", " + std::to_string(number()) + "},\n";
      else if (w == "SEPARATOR")
        toolbars += "    {" + std::to_string(id) + ", 0},\n";
      else
        fail("BUTTON or SEPARATOR expected");
    }
    next();
  }

  void accelerators(int id) {
    expect_word("BEGIN");
    while (!peek_word("END")) {
      const std::string key = text();
      comma();
      const int cmd = number();
      accels += "    {" + std::to_string(id) + ", \"" + key + "\", " + std::to_string(cmd) + "},\n";
    }
    next();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rc_compile INPUT.rc OUTPUT.cpp\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "rc_compile: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    Compiler c(tokenize(ss.str()));
    c.run();
    std::ostringstream out;
    out << "// Generated by rc_compile from " << argv[1] << "; do not edit.\n"
        << "#include \"platform/resources.h\"\n\n"
        << "const StringEntry kStringTable[] = {\n"
        << c.strings << "    {0, nullptr}};\n\n"
        << "const MenuEntry kMenuTable[] = {\n"
        << c.menus << "    {0, 0, MenuEntry::Item, 0, nullptr}};\n\n"
        << "const ToolbarEntry kToolbarTable[] = {\n"
        << c.toolbars << "    {0, 0}};\n\n"
        << "const AcceleratorEntry kAcceleratorTable[] = {\n"
        << c.accels << "    {0, nullptr, 0}};\n";
    std::ofstream o(argv[2], std::ios::binary);
    o << out.str();
    if (!o) {
      std::cerr << "rc_compile: cannot write " << argv[2] << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
