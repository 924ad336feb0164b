#if defined(_WIN32) || defined(VELMORANTIS_NO_INVOICES)
#include <string>

#include "cli/invoice_mode.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

// The Windows build, and a page built where expat and libcrypto could not
// be had, are made without them, which the checker reads invoices with: it
// says so, as of a command line it cannot carry out.
int checkInvoices(const InvoiceRequest&, int, int, int err) {
#ifdef _WIN32
  const std::string message = programMessage(
      "il controllo delle fatture elettroniche non c'e' nella versione per Windows: "
      "usare quella per Linux");
#else
  const std::string message = programMessage(
      "il controllo delle fatture elettroniche non c'e' in questa pagina, costruita senza "
      "expat e libcrypto: usare il programma per Linux");
#endif
  (void)writeDescriptor(err, message.data(), message.size());
  return kStatusUsage;
}

}  // namespace velmorantis
#endif
