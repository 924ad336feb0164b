#ifdef _WIN32
#include <string>

#include "cli/invoice_mode.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

// The Windows build is made without expat and libcrypto, which the checker
// reads invoices with: it says so, as of a command line it cannot carry out.
int checkInvoices(const InvoiceRequest&, int, int, int err) {
  const std::string message = programMessage(
      "il controllo delle fatture elettroniche non c'e' nella versione per Windows: "
      "usare quella per Linux");
  (void)writeDescriptor(err, message.data(), message.size());
  return kStatusUsage;
}

}  // namespace velmorantis
#endif
