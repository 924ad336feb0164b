#include "invoice/format_check.hpp"

#include <array>
#include <cstring>

#include "invoice/element_names.hpp"
#include "invoice/format_rules.hpp"
#include "text/ascii.hpp"

namespace velmorantis {

namespace {

// Where the elements of a rule's block are among the rules, or which kind
// of text it holds: found once, by the compiler.
struct Resolved {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  std::int16_t text = -1;
  bool open = false;  // a block not checked
  bool known = false;
};

constexpr Resolved resolvedBlock(std::string_view block) {
  Resolved resolved;
  for (std::size_t k = 0; k < kElementRules.size(); ++k) {
    if (kElementRules[k].block != block) continue;
    if (!resolved.known) resolved.first = static_cast<std::uint16_t>(k);
    resolved.last = static_cast<std::uint16_t>(k + 1);
    resolved.known = true;
  }
  return resolved;
}

constexpr Resolved resolvedType(std::string_view type) {
  if (type == "Open") return {.open = true, .known = true};
  for (std::size_t k = 0; k < kTextRules.size(); ++k) {
    if (kTextRules[k].name == type) return {.text = static_cast<std::int16_t>(k), .known = true};
  }
  return resolvedBlock(type);
}

constexpr auto resolveAll() {
  std::array<Resolved, kElementRules.size()> all{};
  for (std::size_t k = 0; k < kElementRules.size(); ++k)
    all[k] = resolvedType(kElementRules[k].type);
  return all;
}

constexpr std::array<Resolved, kElementRules.size()> kResolved = resolveAll();
constexpr Resolved kRoot = resolvedBlock("FatturaElettronica");

// Every type names a kind of text or a block, and a block's rules stand
// together, so that its elements are the range first to last.
constexpr bool rulesHold() {
  for (const Resolved& resolved : kResolved) {
    if (!resolved.known) return false;
  }
  for (std::size_t k = 1; k < kElementRules.size(); ++k) {
    if (kElementRules[k].block == kElementRules[k - 1].block) continue;
    for (std::size_t j = 0; j + 1 < k; ++j) {
      if (kElementRules[j].block == kElementRules[k].block) return false;
    }
  }
  return kRoot.known;
}
static_assert(rulesHold(), "a rule names an unknown type, or a block's rules are apart");

// Each rule's name by its number, so that an element is found among its
// block's rules without comparing strings.
constexpr auto kRuleNames = [] {
  std::array<std::uint16_t, kElementRules.size()> names{};
  for (std::size_t k = 0; k < kElementRules.size(); ++k) {
    for (std::size_t j = 0; j < kElementNames.size(); ++j) {
      if (kElementNames[j] == kElementRules[k].name) names[k] = static_cast<std::uint16_t>(j);
    }
  }
  return names;
}();

// For each rule, the first rule from it on in its block that wants its
// element at least once (the block's end for none): a block that closes
// with all it wants is known at once.
constexpr auto kNextWanted = [] {
  std::array<std::uint16_t, kElementRules.size()> next{};
  std::uint16_t wanted = static_cast<std::uint16_t>(kElementRules.size());
  for (std::size_t k = kElementRules.size(); k-- > 0;) {
    if (k + 1 == kElementRules.size() || kElementRules[k + 1].block != kElementRules[k].block)
      wanted = static_cast<std::uint16_t>(k + 1);
    if (kElementRules[k].least > 0) wanted = static_cast<std::uint16_t>(k);
    next[k] = wanted;
  }
  return next;
}();

// Whether the block whose rules begin at a rule has Denominazione or
// Nome and Cognome among them.
constexpr auto kHasAlternatives = [] {
  std::array<bool, kElementRules.size()> has{};
  for (std::size_t k = 0; k < kElementRules.size(); ++k) {
    if (kElementRules[k].alternative == 0) continue;
    std::size_t first = k;
    while (first > 0 && kElementRules[first - 1].block == kElementRules[k].block) --first;
    has[first] = true;
  }
  return has;
}();

// No block names an element twice: the first rule of a name is its only one.
constexpr bool namesOnceInBlock() {
  for (std::size_t k = 0; k < kElementRules.size(); ++k) {
    for (std::size_t j = k + 1;
         j < kElementRules.size() && kElementRules[j].block == kElementRules[k].block; ++j) {
      if (kElementRules[j].name == kElementRules[k].name) return false;
    }
  }
  return true;
}
static_assert(namesOnceInBlock(), "a block names an element twice");

// The most of a text kept to quote it and to read its figure or code.
constexpr std::size_t kMostKept = 64;
constexpr std::size_t kMostQuoted = 40;

// A text of the file fit to quote in a finding (which adds the quotes).
std::string quoted(std::string_view text) {
  if (text.size() <= kMostQuoted) return std::string(text);
  // Not inside a character.
  std::size_t end = kMostQuoted;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

// Kinds whose blanks around the text collapse away, as the format's
// decimals and dates do.
bool collapses(TextKind kind) {
  return kind == TextKind::kAmount2 || kind == TextKind::kAmount8 || kind == TextKind::kRate ||
         kind == TextKind::kQuantity || kind == TextKind::kDate || kind == TextKind::kInteger;
}

std::string codePointName(char32_t c) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string name = "U+";
  const int digits = c > 0xFFFF ? 6 : 4;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) name += kHex[(c >> shift) & 0xF];
  return name;
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isXmlBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Where the first byte that is no blank stands from `from` on, or npos.
std::size_t firstNotBlank(std::string_view text, std::size_t from = 0) {
  for (std::size_t k = from; k < text.size(); ++k) {
    if (!isXmlBlank(text[k])) return k;
  }
  return std::string_view::npos;
}

// Digits from the start of text, at most most of them; how many.
std::size_t leadingDigits(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && isAsciiDigit(text[count])) ++count;
  return count;
}

// A decimal as the format writes its amounts, rates and quantities.
bool decimalFits(std::string_view text, bool mayBeNegative, std::size_t mostWhole,
                 std::size_t fewestDecimals, std::size_t mostDecimals) {
  if (mayBeNegative && !text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t whole = leadingDigits(text);
  if (whole < 1 || whole > mostWhole || whole >= text.size() || text[whole] != '.') return false;
  const std::string_view decimals = text.substr(whole + 1);
  return decimals.size() >= fewestDecimals && decimals.size() <= mostDecimals &&
         leadingDigits(decimals) == decimals.size();
}

int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// AAAA-MM-GG, a day of the calendar, from the year least on, with or
// without a time zone.
bool dateFits(std::string_view text, int fewestYear) {
  if (text.size() < 10 || leadingDigits(text) != 4 || text[4] != '-' || text[7] != '-' ||
      leadingDigits(text.substr(5)) != 2 || leadingDigits(text.substr(8)) != 2)
    return false;
  const std::string_view zone = text.substr(10);
  const bool zoneFits =
      zone.empty() || zone == "Z" ||
      (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
       leadingDigits(zone.substr(1)) == 2 && zone[3] == ':' && leadingDigits(zone.substr(4)) == 2);
  const int year = number(text.substr(0, 4));
  const int month = number(text.substr(5, 2));
  const int day = number(text.substr(8, 2));
  if (!zoneFits || year < fewestYear || month < 1 || month > 12 || day < 1) return false;
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

bool integerFits(std::string_view text, int least, int most) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::size_t zeros = 0;
  while (zeros + 1 < text.size() && text[zeros] == '0') ++zeros;
  text.remove_prefix(zeros);
  if (text.empty() || text.size() > 5 || leadingDigits(text) != text.size()) return false;
  const int value = number(text);
  return value >= least && value <= most;
}

bool choiceHolds(std::string_view values, std::string_view text) {
  while (!values.empty()) {
    const std::size_t blank = values.find(' ');
    if (values.substr(0, blank) == text) return true;
    if (blank == std::string_view::npos) break;
    values.remove_prefix(blank + 1);
  }
  return false;
}

bool allOf(std::string_view text, bool (*fits)(char)) {
  for (char c : text) {
    if (!fits(c)) return false;
  }
  return true;
}

std::string count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string lengths(const TextRule& rule, std::string_view what) {
  if (rule.least == rule.most) return count(rule.least, what, what);
  return "da " + std::to_string(rule.least) + " a " + std::to_string(rule.most) + " " +
         std::string(what);
}

// Whether the text of an element of rule fits it. A text longer than
// kMostKept is judged by its length first.
bool textFits(const FormatCheck& check, const TextRule& rule) {
  const std::string_view kept = check.text;
  const std::string_view value = trimmed(kept);
  const bool whole = !check.cut;
  const bool length = check.characters >= rule.least && check.characters <= rule.most;
  switch (rule.kind) {
    case TextKind::kLatin:
    case TextKind::kAscii: return length && check.outside == 0;
    case TextKind::kAmount2: return whole && decimalFits(value, true, 11, 2, 2);
    case TextKind::kAmount8: return whole && decimalFits(value, true, 11, 2, 8);
    case TextKind::kRate:
      return whole && decimalFits(value, false, 3, 2, 2) &&
             number(value.substr(0, value.size() - 3)) * 100 +
                     number(value.substr(value.size() - 2)) <=
                 10000;
    case TextKind::kQuantity: return whole && decimalFits(value, false, 12, 2, 8);
    case TextKind::kDate: return whole && dateFits(value, rule.least);
    case TextKind::kInteger: return whole && integerFits(value, rule.least, rule.most);
    case TextKind::kCapitals:
      return length && allOf(kept, [](char c) { return c >= 'A' && c <= 'Z'; });
    case TextKind::kDigits: return length && allOf(kept, isAsciiDigit);
    case TextKind::kCode:
      return length &&
             allOf(kept, [](char c) { return isAsciiDigit(c) || (c >= 'A' && c <= 'Z'); });
    case TextKind::kChoice: return whole && choiceHolds(rule.values, kept);
    case TextKind::kEmail: {
      const std::size_t at = kept.find('@');
      return length && at != std::string_view::npos && at > 0 &&
             (at + 1 < kept.size() || check.text.size() >= kMostKept);
    }
    case TextKind::kBlock:
    case TextKind::kOpenBlock:
    case TextKind::kAny: return true;
  }
  return true;
}

// What the format wants of a text of rule, said for a fault.
std::string wanted(const FormatCheck& check, const TextRule& rule) {
  switch (rule.kind) {
    case TextKind::kLatin:
    case TextKind::kAscii: {
      const bool length = check.characters >= rule.least && check.characters <= rule.most;
      if (!length) return lengths(rule, "caratteri");
      return rule.kind == TextKind::kLatin ? "solo caratteri Latin-1 (fino a U+00FF)"
                                           : "solo caratteri ASCII (fino a U+007F)";
    }
    case TextKind::kAmount2: return "un importo con 2 decimali dopo il punto (1234.50)";
    case TextKind::kAmount8: return "un importo con da 2 a 8 decimali dopo il punto (1234.50)";
    case TextKind::kRate:
      return "una percentuale con 2 decimali dopo il punto, al piu' 100.00 (22.00)";
    case TextKind::kQuantity:
      return "una quantita' con da 2 a 8 decimali dopo il punto, non negativa (1.00)";
    case TextKind::kDate:
      return rule.least > 0 ? "una data AAAA-MM-GG dal " + std::to_string(rule.least) + "-01-01"
                            : "una data AAAA-MM-GG";
    case TextKind::kInteger:
      return "un numero intero da " + std::to_string(rule.least) + " a " +
             std::to_string(rule.most);
    case TextKind::kCapitals: return lengths(rule, "lettere maiuscole");
    case TextKind::kDigits: return lengths(rule, "cifre");
    case TextKind::kCode: return lengths(rule, "lettere maiuscole o cifre");
    case TextKind::kChoice: {
      std::string values(rule.values);
      for (std::size_t blank = values.find(' '); blank != std::string::npos;
           blank = values.find(' ', blank + 2))
        values.replace(blank, 1, ", ");
      return "uno di " + values;
    }
    case TextKind::kEmail:
      return "un indirizzo di posta elettronica (" + lengths(rule, "caratteri") + ")";
    case TextKind::kBlock:
    case TextKind::kOpenBlock:
    case TextKind::kAny: return {};
  }
  return {};
}

// What the file has in a text that does not fit rule.
std::string foundText(const FormatCheck& check, const TextRule& rule) {
  if (check.characters == 0) return "vuoto";
  if (rule.kind != TextKind::kLatin && rule.kind != TextKind::kAscii) {
    // A text cut short is shown as it begins, and says so.
    if (check.cut) return quoted(check.text) + (check.text.size() > kMostQuoted ? "" : "...");
    return quoted(collapses(rule.kind) ? trimmed(check.text) : std::string_view(check.text));
  }
  if (check.characters < rule.least || check.characters > rule.most)
    return count(check.characters, "carattere", "caratteri");
  return "il carattere " + codePointName(check.outside);
}

// The path of the open elements from the root's block; a body's elements
// from inside the body.
std::string pathOf(const FormatCheck& check, std::string_view last = {}) {
  std::string path;
  for (const FormatCheck::Open& open : check.open) {
    if (open.rule < 0) continue;
    const ElementRule& rule = kElementRules[static_cast<std::size_t>(open.rule)];
    if (rule.name == "FatturaElettronicaBody") {
      path.clear();
      continue;
    }
    if (!path.empty()) path += '/';
    path += rule.name;
    if (rule.most > 1) path += "[" + std::to_string(open.index) + "]";
  }
  if (!last.empty()) {
    if (!path.empty()) path += '/';
    path += last;
  }
  return path;
}

void fault(FormatCheck& check, std::string element, std::string found, std::string expected) {
  check.faults.push_back({std::move(element), std::move(found), std::move(expected)});
}

// The rules from `from` to `to` of the open block that want an element
// not given: each a fault.
void missingBetween(FormatCheck& check, std::uint16_t from, std::uint16_t to) {
  const FormatCheck::Open& block = check.open.back();
  // Most blocks have all they want: then no rule is looked at.
  const bool atGiven = from == block.at && block.times >= kElementRules[from].least;
  const std::uint16_t start = atGiven ? static_cast<std::uint16_t>(from + 1) : from;
  if (start >= to || kNextWanted[start] >= to) return;
  for (std::uint16_t k = from; k < to; ++k) {
    const ElementRule& rule = kElementRules[k];
    const std::uint16_t given = k == block.at ? block.times : 0;
    if (given >= rule.least) continue;
    fault(check, pathOf(check, rule.name), "nessun elemento",
          rule.least == 1
              ? "l'elemento " + std::string(rule.name)
              : "almeno " + std::to_string(rule.least) + " elementi " + std::string(rule.name));
  }
}

// A block of Denominazione or Nome and Cognome holds one of the two.
void alternativesHold(FormatCheck& check) {
  const FormatCheck::Open& block = check.open.back();
  if (block.first >= block.last || !kHasAlternatives[block.first]) return;
  const bool name = (block.alternatives & 1) != 0;
  const bool person = (block.alternatives & 6) == 6;
  if (name != person && (name || block.alternatives == 6)) return;
  std::string found = "nessuno dei due";
  if (name && (block.alternatives & 6) != 0) found = "Denominazione insieme a Nome o Cognome";
  if (!name && block.alternatives != 0) found = "Nome o Cognome da solo";
  fault(check, pathOf(check), found, "Denominazione, oppure Nome e Cognome");
}

void blankOrFault(FormatCheck& check, std::string_view text) {
  if (check.textInBlock) return;
  if (trimmed(text).empty()) return;
  check.textInBlock = true;
  check.faults.push_back(
      {pathOf(check), quoted(trimmed(text)), "solo elementi, nessun testo", true});
}

}  // namespace

void beginFormat(FormatCheck& check) {
  check.open.clear();
  check.faults.clear();
  check.open.push_back({.first = kRoot.first, .last = kRoot.last, .at = kRoot.first});
}

void openFormatElement(FormatCheck& check, std::string_view local, std::uint16_t name,
                       bool inNamespace) {
  FormatCheck::Open& parent = check.open.back();
  check.textInBlock = false;
  if (!parent.checked || inNamespace) {
    check.open.push_back({.checked = false});
    return;
  }
  if (parent.text >= 0) {
    fault(check, pathOf(check), "l'elemento " + std::string(local), "solo testo");
    check.open.push_back({.checked = false});
    return;
  }
  std::uint16_t found = parent.last;
  for (std::uint16_t k = parent.at; k < parent.last && found == parent.last; ++k) {
    if (kRuleNames[k] == name) found = k;
  }
  std::uint32_t index = 1;
  if (found != parent.last) {
    const ElementRule& rule = kElementRules[found];
    if (found == parent.at) {
      ++parent.times;
      index = parent.times;
      if (parent.times > rule.most) {
        fault(check, pathOf(check, local), "l'elemento " + std::string(local) + " ripetuto",
              rule.most == 1
                  ? "un solo elemento " + std::string(local)
                  : "al piu' " + std::to_string(rule.most) + " elementi " + std::string(local));
      }
    } else {
      missingBetween(check, parent.at, found);
      FormatCheck::Open& block = check.open.back();
      block.at = found;
      block.times = 1;
    }
  } else {
    std::uint16_t earlier = parent.last;
    for (std::uint16_t k = parent.first; k < parent.at && earlier == parent.last; ++k) {
      if (kRuleNames[k] == name) earlier = k;
    }
    const std::string_view after = kElementRules[parent.at].name;
    if (earlier == parent.last) {
      fault(check, pathOf(check, local), "l'elemento " + std::string(local),
            "nessun elemento " + std::string(local) + " in questo blocco");
      check.open.push_back({.checked = false});
      return;
    }
    fault(check, pathOf(check, local),
          "l'elemento " + std::string(local) + " dopo " + std::string(after),
          std::string(local) + " prima di " + std::string(after));
    found = earlier;
  }
  FormatCheck::Open& block = check.open.back();
  const ElementRule& rule = kElementRules[found];
  const int alternative = rule.alternative == 'D'   ? 1
                          : rule.alternative != 'N' ? 0
                          : rule.name == "Nome"     ? 2
                                                    : 4;
  block.alternatives = static_cast<std::uint8_t>(block.alternatives | alternative);
  const Resolved& resolved = kResolved[found];
  check.open.push_back({.rule = static_cast<std::int16_t>(found),
                        .first = resolved.first,
                        .last = resolved.last,
                        .text = resolved.text,
                        .checked = !resolved.open,
                        .at = resolved.first,
                        .index = index});
  check.text.clear();
  check.characters = 0;
  check.outside = 0;
  check.cut = false;
}

void openFormatElement(FormatCheck& check, std::string_view local, bool inNamespace) {
  openFormatElement(check, local, inNamespace ? kUnknownName : elementNameNumber(local),
                    inNamespace);
}

void addFormatText(FormatCheck& check, std::string_view text) {
  const FormatCheck::Open& open = check.open.back();
  if (!open.checked) return;
  if (open.text < 0) {
    blankOrFault(check, text);
    return;
  }
  const TextKind kind = kTextRules[static_cast<std::size_t>(open.text)].kind;
  if (kind == TextKind::kAny) return;
  if (collapses(kind) && check.text.empty()) {
    const std::size_t first = firstNotBlank(text);
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
  }
  const std::size_t room = kMostKept - std::min(kMostKept, check.text.size());
  if (text.size() > room &&
      (!collapses(kind) || firstNotBlank(text, room) != std::string_view::npos))
    check.cut = true;
  check.text.append(text.substr(0, room));
  // Only strings count characters (and look for one out of their set);
  // the other kinds' patterns take ASCII alone, so bytes count for them.
  if (kind != TextKind::kLatin && kind != TextKind::kAscii && kind != TextKind::kEmail) {
    check.characters += text.size();
    return;
  }
  // Expat hands over whole characters: a lead byte and its followers.
  const bool latin = kind == TextKind::kLatin;
  // Runs of ASCII, the usual text, are counted eight bytes at a time.
  std::size_t k = 0;
  for (; k + 8 <= text.size(); k += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + k, sizeof word);
    if ((word & 0x8080808080808080u) != 0) break;
    check.characters += 8;
  }
  for (; k < text.size(); ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if ((byte & 0xC0) == 0x80) continue;
    ++check.characters;
    if (byte < 0x80 || check.outside != 0) continue;
    if (latin && byte < 0xC4) continue;
    char32_t c = byte >= 0xF0 ? byte & 0x07u : byte >= 0xE0 ? byte & 0x0Fu : byte & 0x1Fu;
    for (std::size_t j = k + 1;
         j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80; ++j)
      c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3Fu);
    check.outside = c;
  }
}

void closeFormatElement(FormatCheck& check) {
  FormatCheck::Open& open = check.open.back();
  check.textInBlock = false;
  if (open.checked && open.rule >= 0) {
    if (open.text >= 0) {
      const TextRule& rule = kTextRules[static_cast<std::size_t>(open.text)];
      if (!textFits(check, rule))
        check.faults.push_back({pathOf(check), foundText(check, rule), wanted(check, rule),
                                check.characters > 0 && rule.kind != TextKind::kLatin &&
                                    rule.kind != TextKind::kAscii});
    } else {
      missingBetween(check, open.at, open.last);
      alternativesHold(check);
    }
  }
  check.open.pop_back();
}

void endFormat(FormatCheck& check) {
  if (check.open.size() != 1) return;
  missingBetween(check, check.open.back().at, check.open.back().last);
}

}  // namespace velmorantis
