/*
 * Turns an errno value into a short Italian reason by looking it up in a fixed table, with a
 * numbered text for values the table lacks. The table is constant and nothing is kept between
 * calls.
 */
#include "text/system_reason.hpp"

#include <cerrno>
#include <string_view>

namespace velmorantis {

namespace {

// The text is a view of a string literal, which lives as long as the program, so the table can be
// constexpr and owns no memory.
struct Reason {
  int error;
  std::string_view text;
};

// The errors reading, writing and opening can meet, and a few more (some
// systems lack a few of them).
constexpr Reason kReasons[] = {
    {ENOSPC, "spazio esaurito"},
    {EPIPE, "chi leggeva ha chiuso"},
    {EIO, "errore di ingresso/uscita"},
    {EBADF, "non e' aperto"},
    {EISDIR, "e' una cartella"},
    {EACCES, "permesso negato"},
    {EPERM, "operazione non permessa"},
    {ENOENT, "non esiste"},
    {EAGAIN, "non pronto (ingresso o uscita non bloccante)"},
    {EINVAL, "argomento non valido"},
    {ENOTDIR, "un elemento del percorso non e' una cartella"},
    {EFBIG, "file troppo grande"},
    {EROFS, "file system in sola lettura"},
#ifdef EDQUOT
    {EDQUOT, "quota del disco esaurita"},
#endif
    {ELOOP, "troppi collegamenti simbolici (forse un ciclo)"},
    {EMFILE, "troppi file aperti dal programma"},
    {ENFILE, "troppi file aperti nel sistema"},
    {ENAMETOOLONG, "nome troppo lungo"},
    {ENXIO, "dispositivo o indirizzo inesistente"},
    {ENODEV, "dispositivo inesistente"},
    {ETXTBSY, "file in uso"},
    {ENOMEM, "memoria esaurita"},
    {EINTR, "interrotto da un segnale"},
    {ECONNRESET, "connessione chiusa dall'altra parte"},
    {ENOTCONN, "non connesso"},
    {ETIMEDOUT, "tempo scaduto"},
#ifdef ESTALE
    {ESTALE, "file remoto non piu' valido"},
#endif
    {EOVERFLOW, "valore troppo grande"},
    {ESPIPE, "non si puo' spostare la posizione"},
    {ENOTTY, "non e' un terminale"},
    {EBUSY, "dispositivo occupato"},
    {EFAULT, "indirizzo non valido"},
    {ENOBUFS, "memoria del sistema esaurita"},
    {ENOLCK, "nessun blocco disponibile"},
};

}  // namespace

// Takes the value as an argument and does not read errno itself, so the caller can save it before
// other calls overwrite it. The search runs from the top, and the first match wins should two
// names share a value.
std::string systemReason(int error) {
  for (const Reason& reason : kReasons) {
    if (reason.error == error) return std::string(reason.text);
  }
  // Also reached by 0, which no errno name stands for: it gives "errore di sistema 0".
  return "errore di sistema " + std::to_string(error);
}

}  // namespace velmorantis
