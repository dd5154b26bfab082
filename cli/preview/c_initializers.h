// The definitions of a C source file as names and brace-initializer trees: the subset of C that a
// generated font file is written in, read without a compiler.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace gw::cli {

struct CToken {
  enum Kind { kEnd, kName, kNumber, kPunct } kind = kEnd;
  std::string text;
  int line = 0;
};

struct CInitializer {
  bool braced = false;
  std::vector<CToken> expression;   // when not braced
  std::vector<CInitializer> items;  // when braced
  int line = 0;
};

struct CDefinition {
  std::vector<std::string> typeWords;  // the names before the defined one: "const", "GUI_FONT"
  std::string name;
  bool isArray = false;
  std::optional<unsigned long long> arraySize;  // empty for "[]"
  CInitializer value;
  int line = 0;
  // The line just above the definition's first line as it stands in the file (without its line
  // end, at most kMaxKeptLineLength bytes): where a comment about the definition is written.
  std::string lineAbove;
};

inline constexpr std::size_t kMaxKeptLineLength = 256;

using CDefinitionSink = std::function<bool(CDefinition&& definition, std::string* error)>;

// Hands each definition that has an initializer to `take`, in file order; declarations without
// one, comments and preprocessor lines (with their continuations, and the comments and literals
// in them) are passed over. False with "line N: ..." when the text is
// not such a sequence (or when `take` refuses a definition).
bool ReadCDefinitions(std::istream& in, const CDefinitionSink& take, std::string* error);

struct CValue {
  enum Kind { kNumber, kName, kAddress } kind = kNumber;
  unsigned long long number = 0;
  std::string name;              // kName, kAddress
  unsigned long long index = 0;  // kAddress: &name[index]
};

// An unbraced initializer as a number, a name (a bitmap byte, or an array that decays to its
// address) or an address &name / &name[index]; casts and parentheses around it are passed over.
bool EvaluateC(const CInitializer& initializer, CValue* value, std::string* error);

}  // namespace gw::cli
