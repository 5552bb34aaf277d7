/*
 * Evaluates a small subset of JavaScript against a parsed HTML document. tokenize() turns the
 * source into tokens, Parser builds a tree of statements and expressions by recursive descent, and
 * Interpreter walks that tree once using one flat variable table. Values are a variant of
 * primitives, element pointers, node lists, three host objects and bound methods; reading a
 * callable property yields a Method holding its receiver, which call() later dispatches by name.
 * Any failure throws, and evaluateWebScript turns it into a problem text; side effects made before
 * the failure remain.
 */
#include "platform/web/WebScript.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "platform/foundation/Url.h"
#include "platform/web/HtmlDocument.h"

namespace kit {

namespace {

// Thrown for anything outside the subset; evaluateWebScript reports it in the same way as any
// other std::exception.
struct Unsupported : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& why) { throw Unsupported(why); }

// ---- tokens ---------------------------------------------------------------------------

struct Token {
  // The End token is always appended last, so the parser can peek without running past the vector.
  enum Kind { End, Name, Number, String, Punct } kind = End;
  std::string text;
  double number = 0;
};

// Scans left to right, skipping white space and both comment forms. A number takes digits and
// dots, then an exponent only when a digit follows the e and its optional sign, so "2e" lexes as
// the number 2 followed by the name e. Identifiers allow letters, digits, _ and $, but a leading
// digit always starts a number.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) fail("unterminated comment");
      i = end + 2;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
          j = k;
          while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
      }
      out.push_back({Token::Number, std::string(s.substr(i, j - i)), std::stod(std::string(s.substr(i, j - i)))});
      i = j;
    } else if (isIdent(c)) {
      size_t j = i;
      while (j < s.size() && isIdent(s[j])) ++j;
      out.push_back({Token::Name, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '\'' || c == '"') {
      std::string text;
      size_t j = i + 1;
      for (; j < s.size() && s[j] != c; ++j) {
        if (s[j] == '\\' && j + 1 < s.size()) {
          char e = s[++j];
          text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          text += s[j];
        }
      }
      if (j >= s.size()) fail("unterminated string");
      out.push_back({Token::String, text});
      i = j + 1;
    } else {
      // Longer operators come first so that === is not read as == followed by =.
      static const char* kPuncts[] = {"===", "!==", "==", "!=", "<=", ">=", "&&", "||", "(", ")", "[",
                                      "]",   "{",   "}",  ";",  ",",  ".",  "=",  "<",  ">",  "!", "+", "-"};
      bool matched = false;
      for (const char* p : kPuncts) {
        std::string_view pv(p);
        if (s.substr(i, pv.size()) == pv) {
          out.push_back({Token::Punct, std::string(pv)});
          i += pv.size();
          matched = true;
          break;
        }
      }
      if (!matched) fail(std::string("unexpected character '") + c + "'");
    }
  }
  out.push_back({Token::End, ""});
  return out;
}

// ---- syntax tree ----------------------------------------------------------------------

struct Node;
using NodePtr = std::unique_ptr<Node>;

// One node type serves both expressions and statements, and which fields matter depends on kind.
// In kids, a Call holds the callee then its arguments, an Index the object then the key, an Assign
// the target then the value, and an If the condition, the then-branch and an optional else-branch.
struct Node {
  enum Kind {
    // expressions
    Literal, Identifier, Member, Index, Call, Unary, Binary, Assign,
    // statements
    Var, If, Block, ExprStatement, Empty,
  } kind;
  std::string name;           // identifier, member name, operator, variable names
  std::optional<double> number;
  std::optional<std::string> string;
  int literal = 0;            // 1 null, 2 undefined, 3 true, 4 false
  std::vector<NodePtr> kids;  // operands, call arguments after the callee, statements
};

NodePtr make(Node::Kind kind, std::string name = {}) {
  auto n = std::make_unique<Node>();
  n->kind = kind;
  n->name = std::move(name);
  return n;
}

// Precedence from loosest to tightest: assignment, ||, &&, equality, relational, additive, unary,
// postfix, primary.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  NodePtr program() {
    auto block = make(Node::Block);
    while (peek().kind != Token::End) block->kids.push_back(statement());
    return block;
  }

 private:
  const Token& peek() const { return t_[pos_]; }
  bool isPunct(const char* p) const { return peek().kind == Token::Punct && peek().text == p; }
  bool isWord(const char* w) const { return peek().kind == Token::Name && peek().text == w; }
  bool accept(const char* p) {
    if (!isPunct(p)) return false;
    ++pos_;
    return true;
  }
  void expect(const char* p) {
    if (!accept(p)) fail(std::string("expected '") + p + "'");
  }

  // var, let and const behave identically: each produces a Block of Var nodes, so "var a = 1, b"
  // declares both names. Semicolons are optional everywhere.
  NodePtr statement() {
    if (accept(";")) return make(Node::Empty);
    if (accept("{")) {
      auto block = make(Node::Block);
      while (!accept("}")) {
        if (peek().kind == Token::End) fail("unterminated block");
        block->kids.push_back(statement());
      }
      return block;
    }
    if (isWord("var") || isWord("let") || isWord("const")) {
      ++pos_;
      auto decl = make(Node::Block);
      do {
        if (peek().kind != Token::Name) fail("expected a variable name");
        auto var = make(Node::Var, t_[pos_++].text);
        if (accept("=")) var->kids.push_back(expression());
        decl->kids.push_back(std::move(var));
      } while (accept(","));
      accept(";");
      return decl;
    }
    if (isWord("if")) {
      ++pos_;
      auto node = make(Node::If);
      expect("(");
      node->kids.push_back(expression());
      expect(")");
      node->kids.push_back(statement());
      // An else binds to the nearest if, because the inner statement() call takes it first.
      if (isWord("else")) {
        ++pos_;
        node->kids.push_back(statement());
      }
      return node;
    }
    auto node = make(Node::ExprStatement);
    node->kids.push_back(expression());
    accept(";");
    return node;
  }

  // Assignment is right-associative because the value side recurses into expression(), so a = b =
  // 1 sets b and then a. The target is checked after being parsed as an ordinary expression: only
  // names and dotted members qualify, so x[0] = 1 fails.
  NodePtr expression() {
    auto left = logical("||");
    if (accept("=")) {
      if (left->kind != Node::Identifier && left->kind != Node::Member) fail("cannot assign to that");
      auto node = make(Node::Assign);
      node->kids.push_back(std::move(left));
      node->kids.push_back(expression());
      return node;
    }
    return left;
  }

  NodePtr binary(NodePtr left, std::string op, NodePtr right) {
    auto node = make(Node::Binary, std::move(op));
    node->kids.push_back(std::move(left));
    node->kids.push_back(std::move(right));
    return node;
  }

  // One routine serves both || and &&. The || level parses && operands and the && level parses
  // equality operands; both loop, so a || b || c groups from the left.
  NodePtr logical(const char* op) {
    bool isOr = std::string(op) == "||";
    auto left = isOr ? logical("&&") : equality();
    while (isPunct(op)) {
      ++pos_;
      left = binary(std::move(left), op, isOr ? logical("&&") : equality());
    }
    return left;
  }

  NodePtr equality() {
    auto left = relational();
    while (isPunct("==") || isPunct("!=") || isPunct("===") || isPunct("!==")) {
      std::string op = t_[pos_++].text;
      left = binary(std::move(left), op, relational());
    }
    return left;
  }

  NodePtr relational() {
    auto left = additive();
    while (isPunct("<") || isPunct(">") || isPunct("<=") || isPunct(">=")) {
      std::string op = t_[pos_++].text;
      left = binary(std::move(left), op, additive());
    }
    return left;
  }

  NodePtr additive() {
    auto left = unary();
    while (isPunct("+") || isPunct("-")) {
      std::string op = t_[pos_++].text;
      left = binary(std::move(left), op, unary());
    }
    return left;
  }

  // Prefix ! and - nest through recursion, so !!x parses.
  NodePtr unary() {
    if (isPunct("!") || isPunct("-")) {
      auto node = make(Node::Unary, t_[pos_++].text);
      node->kids.push_back(unary());
      return node;
    }
    return postfix();
  }

  // Chains member, index and call suffixes from left to right, as in a.b(c)[0].
  NodePtr postfix() {
    auto node = primary();
    for (;;) {
      if (accept(".")) {
        if (peek().kind != Token::Name) fail("expected a property name");
        auto member = make(Node::Member, t_[pos_++].text);
        member->kids.push_back(std::move(node));
        node = std::move(member);
      } else if (accept("[")) {
        auto index = make(Node::Index);
        index->kids.push_back(std::move(node));
        index->kids.push_back(expression());
        expect("]");
        node = std::move(index);
      } else if (accept("(")) {
        auto call = make(Node::Call);
        call->kids.push_back(std::move(node));
        if (!accept(")")) {
          do call->kids.push_back(expression());
          while (accept(","));
          expect(")");
        }
        node = std::move(call);
      } else {
        return node;
      }
    }
  }

  NodePtr primary() {
    const Token& tok = t_[pos_];
    if (tok.kind == Token::Number) {
      ++pos_;
      auto n = make(Node::Literal);
      n->number = tok.number;
      return n;
    }
    if (tok.kind == Token::String) {
      ++pos_;
      auto n = make(Node::Literal);
      n->string = tok.text;
      return n;
    }
    if (accept("(")) {
      auto inner = expression();
      expect(")");
      return inner;
    }
    if (tok.kind == Token::Name) {
      static const std::map<std::string, int> kLiterals = {
          {"null", 1}, {"undefined", 2}, {"true", 3}, {"false", 4}};
      ++pos_;
      if (auto it = kLiterals.find(tok.text); it != kLiterals.end()) {
        auto n = make(Node::Literal);
        n->literal = it->second;
        return n;
      }
      // Reserved words fail during parsing instead of reaching evaluation as unknown names.
      static const char* kUnsupportedWords[] = {"function", "for", "while", "do", "new", "return",
                                                "switch", "try", "throw", "typeof", "delete"};
      for (const char* w : kUnsupportedWords)
        if (tok.text == w) fail("'" + tok.text + "' is not supported");
      return make(Node::Identifier, tok.text);
    }
    // Also reached at the End token, for example after a dangling "x =".
    fail("unexpected '" + tok.text + "'");
  }

  std::vector<Token> t_;
  size_t pos_ = 0;
};

// ---- values ---------------------------------------------------------------------------

struct Undefined {};
struct Null {};
using NodeList = std::vector<HtmlNode*>;
enum class HostObject { Document, Window, Location };
// A callable property bound to its receiver, which call() dispatches by name. The receiver sits in
// a shared box so that copies of the value share it.
struct Method {
  std::shared_ptr<struct ValueBox> self;
  std::string name;
};

using Value = std::variant<Undefined, Null, bool, double, std::string, HtmlNode*, NodeList,
                           HostObject, Method>;
// Wraps a Value so that Method can point at one before the variant type is complete.
struct ValueBox {
  Value value;
};

// false, 0, NaN, the empty string, a null element, undefined and null are falsy. Lists, host
// objects and methods are always truthy, even an empty list.
bool truthy(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* d = std::get_if<double>(&v)) return *d != 0 && !std::isnan(*d);
  if (auto* s = std::get_if<std::string>(&v)) return !s->empty();
  if (auto* n = std::get_if<HtmlNode*>(&v)) return *n != nullptr;
  return !std::holds_alternative<Undefined>(v) && !std::holds_alternative<Null>(v);
}

// A null element pointer counts as null, which is what getElementById gives when nothing matches.
bool isNullish(const Value& v) {
  if (auto* n = std::get_if<HtmlNode*>(&v)) return *n == nullptr;
  return std::holds_alternative<Undefined>(v) || std::holds_alternative<Null>(v);
}

// Length as scripts count it: UTF-16 code units of the UTF-8 text.
size_t utf16Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) {
    // For example, "a" followed by one 4-byte character counts 1 + 2 = 3.
    if ((c & 0xC0) != 0x80) ++n;   // a lead byte starts a character
    if ((c & 0xF8) == 0xF0) ++n;   // four-byte sequences take a surrogate pair
  }
  return n;
}

// Whole numbers below 1e15 print without a decimal point, so 3 gives "3". Other numbers use 15
// significant digits, so 0.1 + 0.2 prints "0.3".
std::string numberText(double d) {
  if (std::isnan(d)) return "NaN";
  if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

// A null element prints "null". An element prints its tag as stored inside "[object
// HTML…Element]".
std::string toText(const Value& v) {
  if (isNullish(v)) return std::holds_alternative<Null>(v) || std::holds_alternative<HtmlNode*>(v) ? "null" : "undefined";
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* d = std::get_if<double>(&v)) return numberText(*d);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* n = std::get_if<HtmlNode*>(&v)) return "[object HTML" + (*n)->tag() + "Element]";
  if (std::holds_alternative<NodeList>(v)) return "[object NodeList]";
  return "[object]";
}

// A string must parse completely: "12" gives 12, "12px" gives NaN, and "" gives 0 because stod
// throws on it. Undefined, elements, lists, host objects and methods give NaN.
double toNumber(const Value& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (std::holds_alternative<Null>(v)) return 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    try {
      size_t used = 0;
      double d = std::stod(*s, &used);
      return used == s->size() ? d : NAN;
    } catch (...) {
      return s->empty() ? 0 : NAN;
    }
  }
  return NAN;
}

// null, undefined and null elements equal each other and nothing else. Elements compare by
// identity and two strings compare as text; everything else compares as numbers, so "1" == true
// holds.
bool looselyEqual(const Value& a, const Value& b) {
  if (isNullish(a) || isNullish(b)) return isNullish(a) && isNullish(b);
  if (auto* na = std::get_if<HtmlNode*>(&a)) {
    auto* nb = std::get_if<HtmlNode*>(&b);
    return nb && *na == *nb;
  }
  if (std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b))
    return std::get<std::string>(a) == std::get<std::string>(b);
  return toNumber(a) == toNumber(b);
}

// Also requires the same variant alternative, so 1 === "1" and null === undefined are both false.
bool strictlyEqual(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  return looselyEqual(a, b);
}

// ---- evaluation -----------------------------------------------------------------------

class Interpreter {
 public:
  Interpreter(HtmlDocument* doc, WebScriptHost& host) : doc_(doc), host_(host) {}

  // The result is the value of the last expression statement that ran.
  Value run(const Node& program) {
    exec(program);
    return completion_;
  }

 private:
  void exec(const Node& n) {
    switch (n.kind) {
      case Node::Block:
        for (auto& k : n.kids) exec(*k);
        return;
      case Node::Var:
        // A declaration without an initializer resets the name to undefined; declaring a name
        // again overwrites it.
        vars_[n.name] = n.kids.empty() ? Value(Undefined{}) : eval(*n.kids[0]);
        return;
      case Node::If:
        // Reset first, so an if whose chosen branch runs no expression statement completes as
        // undefined.
        completion_ = Undefined{};
        if (truthy(eval(*n.kids[0])))
          exec(*n.kids[1]);
        else if (n.kids.size() > 2)
          exec(*n.kids[2]);
        return;
      case Node::ExprStatement:
        completion_ = eval(*n.kids[0]);
        return;
      case Node::Empty:
        return;
      default:
        fail("not a statement");
    }
  }

  Value eval(const Node& n) {
    switch (n.kind) {
      case Node::Literal:
        if (n.number) return *n.number;
        if (n.string) return *n.string;
        if (n.literal == 1) return Null{};
        if (n.literal == 3) return true;
        if (n.literal == 4) return false;
        return Undefined{};
      case Node::Identifier: return identifier(n.name);
      case Node::Member: return property(eval(*n.kids[0]), n.name);
      case Node::Index: {
        Value base = eval(*n.kids[0]);
        Value key = eval(*n.kids[1]);
        // Only lists index numerically. Any other base reads the key as a property name, so
        // el["id"] is the same as el.id.
        if (std::holds_alternative<NodeList>(base)) return item(std::get<NodeList>(base), toNumber(key));
        return property(base, toText(key));
      }
      case Node::Call: return call(n);
      case Node::Unary: {
        Value v = eval(*n.kids[0]);
        // Unary minus converts its operand, so -"3" gives -3.
        return n.name == "!" ? Value(!truthy(v)) : Value(-toNumber(v));
      }
      case Node::Binary: return binary(n);
      case Node::Assign: return assign(n);
      default: fail("not an expression");
    }
  }

  // Script variables come first and can hide the host names, so "var document = 1" hides the
  // document. A bare scrollBy or scrollTo is bound to the window. Unknown names fail instead of
  // giving undefined.
  Value identifier(const std::string& name) {
    if (auto it = vars_.find(name); it != vars_.end()) return it->second;
    if (name == "document") return HostObject::Document;
    if (name == "window" || name == "self") return HostObject::Window;
    if (name == "location") return HostObject::Location;
    if (name == "scrollBy" || name == "scrollTo") return Method{box(HostObject::Window), name};
    fail("unknown name '" + name + "'");
  }

  static std::shared_ptr<ValueBox> box(Value v) { return std::make_shared<ValueBox>(ValueBox{std::move(v)}); }

  // Only whole, in-range indexes hit; 1.5 or -1 give undefined.
  static Value item(const NodeList& list, double index) {
    if (index < 0 || index >= double(list.size()) || index != std::floor(index)) return Undefined{};
    return list[size_t(index)];
  }

  // Reading any property of null or undefined fails, and so does any unlisted property of a host
  // object.
  Value property(const Value& base, const std::string& name) {
    if (isNullish(base)) fail("'" + name + "' of " + toText(base));
    if (auto* obj = std::get_if<HostObject>(&base)) {
      switch (*obj) {
        case HostObject::Window:
          if (name == "document") return HostObject::Document;
          if (name == "location") return HostObject::Location;
          if (name == "scrollBy" || name == "scrollTo") return Method{box(base), name};
          break;
        case HostObject::Document:
          if (name == "title") return doc_ ? doc_->title() : std::string();
          if (name == "URL") return host_.locationHref();
          if (name == "location") return HostObject::Location;
          if (name == "body") return doc_ ? doc_->body() : static_cast<HtmlNode*>(nullptr);
          if (name == "documentElement") return doc_ ? doc_->documentElement() : static_cast<HtmlNode*>(nullptr);
          if (name == "getElementById" || name == "getElementsByName" || name == "getElementsByTagName")
            return Method{box(base), name};
          break;
        case HostObject::Location: return locationPart(name);
      }
      fail("unknown property '" + name + "'");
    }
    if (auto* node = std::get_if<HtmlNode*>(&base)) return elementProperty(**node, base, name);
    if (auto* list = std::get_if<NodeList>(&base)) {
      if (name == "length") return double(list->size());
      if (name == "item") return Method{box(base), name};
      // Any other name on a list is read as an index, so list["0"] works, and a non-numeric name
      // gives undefined.
      return item(*list, toNumber(name));
    }
    if (auto* s = std::get_if<std::string>(&base)) {
      if (name == "length") return double(utf16Length(*s));
      if (name == "trim") return Method{box(base), name};
    }
    fail("unknown property '" + name + "'");
  }

  // href returns the text exactly as the host gives it. Every other part parses it first, and if
  // parsing fails, every other name, even an unknown one, gives an empty string. host adds ":port"
  // only when a port is present.
  Value locationPart(const std::string& name) {
    std::string href = host_.locationHref();
    if (name == "href") return href;
    auto url = Url::parse(href);
    if (!url) return std::string();
    if (name == "protocol") return url->scheme + ":";
    if (name == "hostname") return url->host;
    if (name == "host") return url->host + (url->port >= 0 ? ":" + std::to_string(url->port) : "");
    if (name == "pathname") return url->path.empty() ? std::string("/") : url->path;
    if (name == "search") return url->query && !url->query->empty() ? "?" + *url->query : std::string();
    if (name == "hash") return url->fragment && !url->fragment->empty() ? "#" + *url->fragment : std::string();
    if (name == "toString") return Method{box(HostObject::Location), name};
    fail("unknown property 'location." + name + "'");
  }

  Value elementProperty(HtmlNode& node, const Value& self, const std::string& name) {
    if (name == "innerText") return node.innerText();
    if (name == "textContent") return node.textContent();
    if (name == "innerHTML") return node.innerHTML();
    if (name == "value") return node.value();
    if (name == "checked") return node.isChecked();
    if (name == "id" || name == "name" || name == "href" || name == "src" || name == "type" ||
        name == "className")
      return node.attributeOr(name == "className" ? "class" : name);
    if (name == "tagName" || name == "nodeName") {
      std::string upper = node.tag();
      for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      return upper;
    }
    if (name == "getAttribute" || name == "setAttribute" || name == "removeAttribute" ||
        name == "hasAttribute" || name == "getElementsByTagName")
      return Method{box(self), name};
    fail("unknown element property '" + name + "'");
  }

  // The callee must evaluate to a Method. Arguments are evaluated left to right after the callee,
  // and missing ones read as undefined. Dispatch goes by receiver kind first, then by method name.
  Value call(const Node& n) {
    Value callee = eval(*n.kids[0]);
    auto* method = std::get_if<Method>(&callee);
    if (!method) fail("not a function");
    std::vector<Value> args;
    for (size_t i = 1; i < n.kids.size(); ++i) args.push_back(eval(*n.kids[i]));
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(Undefined{}); };
    const std::string& name = method->name;
    const Value& self = method->self->value;

    if (auto* obj = std::get_if<HostObject>(&self)) {
      if (*obj == HostObject::Window) {
        // Both scroll methods need two numbers; a missing argument becomes NaN and the call fails.
        double x = toNumber(arg(0)), y = toNumber(arg(1));
        if (std::isnan(x) || std::isnan(y)) fail("scroll needs numbers");
        if (name == "scrollBy") host_.scrollBy(x, y);
        else host_.scrollTo(x, y);
        return Undefined{};
      }
      if (*obj == HostObject::Location) return host_.locationHref();
      // Without a document, getElementById gives null and the other lookups an empty list.
      if (!doc_) return name == "getElementById" ? Value(static_cast<HtmlNode*>(nullptr)) : Value(NodeList{});
      std::string key = toText(arg(0));
      if (name == "getElementById") return doc_->elementById(key);
      if (name == "getElementsByName") return doc_->elementsByName(key);
      return doc_->elementsByTag(key);
    }
    if (auto* list = std::get_if<NodeList>(&self)) return item(*list, toNumber(arg(0)));
    if (auto* s = std::get_if<std::string>(&self)) return trim(*s);
    // At this point only element methods remain, so the receiver is an element.
    auto* node = std::get<HtmlNode*>(self);
    std::string key = toText(arg(0));
    if (name == "getAttribute") {
      auto v = node->attribute(key);
      return v ? Value(*v) : Value(Null{});
    }
    if (name == "hasAttribute") return node->hasAttribute(key);
    if (name == "setAttribute") {
      node->setAttribute(key, toText(arg(1)));
      return Undefined{};
    }
    if (name == "removeAttribute") {
      node->removeAttribute(key);
      return Undefined{};
    }
    return node->elementsByTag(key);
  }

  static std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
  }

  // && and || short-circuit and return one of their operands rather than a boolean, so "" || "x"
  // gives "x". + concatenates when either side is a string (1 + "2" gives "12") and adds numbers
  // otherwise (true + 1 gives 2). Comparisons always convert both sides to numbers, so "10" < "9"
  // is false.
  Value binary(const Node& n) {
    const std::string& op = n.name;
    Value a = eval(*n.kids[0]);
    if (op == "&&") return truthy(a) ? eval(*n.kids[1]) : a;
    if (op == "||") return truthy(a) ? a : eval(*n.kids[1]);
    Value b = eval(*n.kids[1]);
    if (op == "==") return looselyEqual(a, b);
    if (op == "!=") return !looselyEqual(a, b);
    if (op == "===") return strictlyEqual(a, b);
    if (op == "!==") return !strictlyEqual(a, b);
    if (op == "+") {
      if (std::holds_alternative<std::string>(a) || std::holds_alternative<std::string>(b))
        return toText(a) + toText(b);
      return toNumber(a) + toNumber(b);
    }
    if (op == "-") return toNumber(a) - toNumber(b);
    double x = toNumber(a), y = toNumber(b);
    if (op == "<") return x < y;
    if (op == ">") return x > y;
    if (op == "<=") return x <= y;
    return x >= y;
  }

  // The value is evaluated before the target's object. A bare name is assigned without any
  // declaration. Members accept only value and checked on a non-null element, and the expression
  // returns the assigned value itself, so a = el.value = 3 leaves a holding the number 3.
  Value assign(const Node& n) {
    Value v = eval(*n.kids[1]);
    const Node& target = *n.kids[0];
    if (target.kind == Node::Identifier) {
      vars_[target.name] = v;
      return v;
    }
    Value base = eval(*target.kids[0]);
    auto* node = std::get_if<HtmlNode*>(&base);
    if (!node || !*node) fail("cannot assign '" + target.name + "'");
    if (target.name == "value") (*node)->setValue(toText(v));
    else if (target.name == "checked") (*node)->setChecked(truthy(v));
    else fail("cannot assign '" + target.name + "'");
    return v;
  }

  HtmlDocument* doc_;
  WebScriptHost& host_;
  // One flat scope for the whole run; braces and if-branches do not create scopes.
  std::map<std::string, Value> vars_;
  Value completion_ = Undefined{};
};

}  // namespace

// Each call builds a fresh tokenizer, parser and interpreter, so variables never carry over
// between scripts. A null or undefined result becomes empty text, and any other result its text,
// so "2 + 3" gives "5".
WebScriptResult evaluateWebScript(std::string_view script, HtmlDocument* document, WebScriptHost& host) {
  WebScriptResult result;
  try {
    auto program = Parser(tokenize(script)).program();
    Value v = Interpreter(document, host).run(*program);
    // Set only after the whole program has run, so a failure at any stage leaves it unset.
    result.understood = true;
    result.value = isNullish(v) ? std::string() : toText(v);
  } catch (const Unsupported& e) {
    result.problem = e.what();
  } catch (const std::exception& e) {
    result.problem = e.what();
  }
  return result;
}

}  // namespace kit
