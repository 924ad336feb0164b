// Writes e-invoices for the benchmark of the invoice check: one lotto of
// about the size asked for, or as many single-invoice files.
//
//   invoice_lotto lotto FILE|- MEGABYTES
//   invoice_lotto files FOLDER COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/invoice_fixtures.hpp"

namespace {

using velmorantis::support::Body;

// An invoice of ten lines at two rates, correct, numbered n.
std::string body(long n) {
  // The figures are fixed and must agree with each other; only the number changes with n. Each of
  // the eight lines is 3 × 12.50 = 37.50, less 10 % = 33.75, and together they make the 270.00 of
  // the first summary.
  Body invoice;
  invoice.number = "FT/" + std::to_string(n);
  for (int k = 0; k < 8; ++k) {
    invoice.lines.push_back({.quantity = "3.00",
                             .unitPrice = "12.50",
                             .totalPrice = "33.75",
                             .discounts = {{.percent = "10.00"}}});
  }
  invoice.lines.push_back({.unitPrice = "100.00", .totalPrice = "100.00", .rate = "10.00"});
  invoice.lines.push_back({.unitPrice = "16.39", .totalPrice = "16.39", .rate = "10.00"});
  // The second taxable amount is 100.00 + 16.39 = 116.39, whose 10 % is 11.639, rounded to 11.64.
  // The total below is 270.00 + 59.40 + 116.39 + 11.64.
  invoice.summaries = {{.taxable = "270.00", .tax = "59.40"},
                       {.rate = "10.00", .taxable = "116.39", .tax = "11.64"}};
  invoice.total = "457.43";
  return velmorantis::support::bodyXml(invoice);
}

bool put(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("uso: invoice_lotto lotto FILE|- MEGABYTES | files FOLDER COUNT\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  const std::string where = argv[2];
  const long count = std::atol(argv[3]);
  if (mode == "lotto") {
    std::FILE* file = where == "-" ? stdout : std::fopen(where.c_str(), "wb");
    if (file == nullptr) return 1;
    // A megabyte is 2^20 bytes here: 3 gives 3145728.
    const auto bytes = static_cast<unsigned long long>(count) << 20;
    unsigned long long written = 0;
    std::string text = velmorantis::support::invoiceStart();
    // The text waiting to be written is the start at first, then one invoice at a time. The piece
    // that would reach the size is dropped, so the file is below it before the end is added.
    for (long n = 1; written + text.size() < bytes; ++n) {
      if (!put(file, text)) return 1;
      written += text.size();
      text = body(n);
    }
    if (!put(file, velmorantis::support::invoiceEnd())) return 1;
    // Buffered bytes may be written only now, so a full disk can first show here.
    return std::fclose(file) == 0 ? 0 : 1;
  }
  if (mode == "files") {
    for (long n = 1; n <= count; ++n) {
      const std::string name = where + "/IT01234567890_" + std::to_string(n) + ".xml";
      // The folder must exist already; a file of the same name is overwritten.
      std::FILE* file = std::fopen(name.c_str(), "wb");
      if (file == nullptr) return 1;
      const bool ok = put(file, velmorantis::support::invoiceStart() + body(n) +
                                    velmorantis::support::invoiceEnd());
      // Closing comes first in the test, so the file is closed even after a failed write.
      if (std::fclose(file) != 0 || !ok) return 1;
    }
    return 0;
  }
  return 2;
}
