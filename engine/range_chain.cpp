// Writes "/*first--last*/" and a GUI_FONT_PROP record per range, then the GUI_FONT descriptor.
#include "range_chain.h"

#include "export_state.h"
#include "line_writer.h"
#include "range_plan.h"
#include "text_format.h"

namespace gw {

namespace {

// The lead fills the upper byte: lead 0xb0 and low 0xa1 give 0xb0a1, while lead 0 leaves the bare
// value, such as 0x41.
GlyphCode CodeAt(const CodeRange& range, int low) {
  return CurrentCodeSpace().CodeOfValue(static_cast<unsigned>(range.lead << 8 | low));
}

std::string CommentLine(const CodeRange& range) {
  return "/*" + CommentOf(CodeText(CodeAt(range, range.low))) + "--" +
         CommentOf(CodeText(CodeAt(range, range.high))) + "*/";
}

// The table address is that of the range's lowest code, because the driver indexes from it by code
// minus First: with entry 3 and First 0xb0a1, code 0xb0a3 reads entry 5.
std::string RecordBody(const CodeRange& range, const std::string& link) {
  return "      0x" + Hex02(range.lead) + Hex02(range.low) + ",\n      0x" + Hex02(range.lead) +
         Hex02(range.high) + ",\n      &GUI_FontHZ" + g_fontName + "_CharInfo[" +
         std::to_string(range.entry) + "],\n      (void *)" + link + " \n};";
}

std::string ChainEndRecord(const CodeRange& range) {
  return "\nGUI_FLASH const GUI_FONT_PROP GUI_FontHZ" + g_fontName + "_Prop" +
         CodeSuffix(range.lead, range.low) + "= {\n" + RecordBody(range, "0");
}

std::string LinkedRecord(const CodeRange& range, const std::string& nextSuffix) {
  return "GUI_FLASH  const GUI_FONT_PROP GUI_FontHZ" + g_fontName + "_Prop" +
         CodeSuffix(range.lead, range.low) + "= {\n" +
         RecordBody(range, "&GUI_FontHZ" + g_fontName + "_Prop" + nextSuffix);
}

}  // namespace

std::string BuildPropListHZ() {
  std::string previousSuffix;
  for (const CodeRange& range : PlanRanges()) {
    WriteLine(CommentLine(range));
    // An empty suffix marks the first record, since CodeSuffix gives at least four digits. That
    // highest range ends the chain with link 0; each later one names the record just written, so
    // the generated C defines it before use. Ranges at 0041 and b0a1 give _Propb0a1 with link 0,
    // then _Prop0041 pointing to it.
    WriteLine(previousSuffix.empty() ? ChainEndRecord(range) : LinkedRecord(range, previousSuffix));
    previousSuffix = CodeSuffix(range.lead, range.low);
  }
  return previousSuffix;
}

// Takes the suffix BuildPropListHZ returns, so the records are written first.
bool WriteFontHZ(const std::string& entrySuffix) {
  const std::string height = std::to_string(g_cellHeight);
  WriteLine("GUI_FLASH const GUI_FONT GUI_FontHZ_" + g_fontName + " = {\n      " + g_fontType +
            ", \n      " + height + ", \n      " + height +
            ", \n      1,  \n      1,  \n      (void GUI_FLASH *)&GUI_FontHZ" + g_fontName +
            "_Prop" + entrySuffix + "\n};");
  return true;
}

}  // namespace gw
