// A page built where expat and libcrypto could not be had is made without
// the checker, which reads invoices with them: it says so, as of a command
// line it cannot carry out.
#ifdef VELMORANTIS_NO_INVOICES
#include <string>

#include "cli/invoice_mode.hpp"
#include "cli/messages.hpp"
#include "cli/standard_streams.hpp"

namespace velmorantis {

int checkInvoices(const InvoiceRequest&, int, int, int err) {
  const std::string message = programMessage(
      "il controllo delle fatture elettroniche non c'e' in questa pagina, costruita senza "
      "expat e libcrypto: usare il programma per Linux");
  (void)writeDescriptor(err, message.data(), message.size());
  return kStatusUsage;
}

}  // namespace velmorantis
#endif
