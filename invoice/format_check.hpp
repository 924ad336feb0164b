// The format of an ordinary e-invoice checked element by element, as a
// stream of XML hands them over: each element's place among its block's
// elements (order, how often, what is missing) and each text's kind, by
// the rules of format_rules.hpp. Nothing is kept of an element once it
// has closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmorantis {

// A fault of the format: where, what the file has, what the format wants.
struct FormatFault {
  // The path of the element from the root's block ("FatturaElettronicaHeader/
  // DatiTrasmissione/CodiceDestinatario"); inside a body, from the body
  // ("DatiBeniServizi/DettaglioLinee[2]/AliquotaIVA"), as the finding names
  // the invoice.
  std::string element;
  std::string found;
  std::string expected;
  bool fileText = false;  // found is the file's own text
};

struct FormatCheck {
  struct Open {
    std::int16_t rule = -1;   // its rule in kElementRules; -1 for the root
    std::uint16_t first = 0;  // the rules of its elements, if it is a block
    std::uint16_t last = 0;
    std::int16_t text = -1;         // its rule in kTextRules, if it holds a text
    bool checked = true;            // false: nothing inside it is checked
    std::uint16_t at = 0;           // the rule its elements have reached
    std::uint16_t times = 0;        // how often the rule at `at` has come
    std::uint32_t index = 1;        // which of its rule's occurrences it is
    std::uint8_t alternatives = 0;  // 1: a Denominazione, 2: a Nome, 4: a Cognome
  };
  std::vector<Open> open;
  std::string text;                 // the open element's text, its first bytes
  std::size_t characters = 0;       // of the open element's text
  bool cut = false;                 // more of the text than kept, beyond blanks where they collapse
  char32_t outside = 0;             // its first character out of its set, 0 for none
  bool textInBlock = false;         // a block's own text that is not blank
  std::vector<FormatFault> faults;  // found since the caller last took them
};

// A fresh file: its root's block open.
void beginFormat(FormatCheck& check);
// An element opened below the root, named by its local part and that
// name's number (element_names.hpp); one in a namespace (a signature) is
// not checked, nor anything inside it.
void openFormatElement(FormatCheck& check, std::string_view local, std::uint16_t name,
                       bool inNamespace);
// The same, the name's number looked up here.
void openFormatElement(FormatCheck& check, std::string_view local, bool inNamespace);
void addFormatText(FormatCheck& check, std::string_view text);
void closeFormatElement(FormatCheck& check);
// The root closed: what its block still lacks.
void endFormat(FormatCheck& check);

}  // namespace velmorantis
