// How often the form's way of splitting, run in doubles as the form runs
// it, departs from the same steps done in exact arithmetic: the taxable
// amount from the total rounded to the unit (ties to even), the VAT from
// that, the sum closed. Prints the count of departures for given totals
// within the form's range at the usual rates (every total from 0,01 to
// 1.000,00 Euro, and a random sample up to 999.999,99 Euro, the eight
// digits of the form's entry), then for each given amount and currency
// over a random sample past the form's range (as the command line runs
// it up to 999.999.999.999,99 Euro).
//
//     modulo_departures [samples]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "arithmetic/derivation.hpp"

namespace {

using velmorantis::Currency;
using velmorantis::KnownAmount;
__extension__ typedef __int128 Wide;  // exact products of 64-bit counts

// n / d to the nearest integer, ties to even; n >= 0, d > 0.
Wide nearestEven(Wide n, Wide d) {
  const Wide q = n / d;
  const Wide r = n % d;
  if (2 * r > d || (2 * r == d && q % 2 == 1)) return q + 1;
  return q;
}

// The form's steps in exact arithmetic on whole units, the rate in
// hundredths of a percent.
velmorantis::UnitAmounts exact(KnownAmount known, std::int64_t units, int hundredths) {
  const Wide r = hundredths;
  velmorantis::UnitAmounts out;
  switch (known) {
    case KnownAmount::kTotal: {
      const Wide taxable = nearestEven(Wide{units} * 10000, 10000 + r);
      out.vat = static_cast<std::int64_t>(nearestEven(taxable * r, 10000));
      out.total = units;
      out.taxable = units - out.vat;
      break;
    }
    case KnownAmount::kVat:
      out.taxable = static_cast<std::int64_t>(nearestEven(Wide{units} * 10000, r));
      out.vat = units;
      out.total = out.taxable + out.vat;
      break;
    default:
      out.taxable = units;
      out.vat = static_cast<std::int64_t>(nearestEven(Wide{units} * r, 10000));
      out.total = out.taxable + out.vat;
      break;
  }
  return out;
}

// Whether the form's split of a total departs from the exact steps.
bool departs(std::int64_t units, int hundredths) {
  velmorantis::Amounts amounts;
  amounts.total = velmorantis::amountOfUnits(units, Currency::kEuro);
  const velmorantis::Derivation d =
      velmorantis::deriveAmounts(amounts, velmorantis::rateOfHundredths(hundredths),
                                 Currency::kEuro, velmorantis::SplitMethod::kForm);
  return d.outcome == velmorantis::Derivation::kDone &&
         d.units.vat != exact(KnownAmount::kTotal, units, hundredths).vat;
}

// Totals within the form's range, in Euro (whole lire never land on a
// half and never depart).
void withinTheForm() {
  constexpr long kCount = 100000;
  constexpr std::int64_t kMostEntry = 99999999;  // 999.999,99: eight digits
  std::printf("%ld totals in Euro within the form's range, at the usual rates:\n", kCount);
  for (int hundredths : {400, 500, 1000, 2200}) {
    std::mt19937_64 random(2026);
    long first = 0;
    long sampled = 0;
    for (std::int64_t units = 1; units <= kCount; ++units) {
      if (departs(units, hundredths)) ++first;
      if (departs(static_cast<std::int64_t>(random() % kMostEntry) + 1, hundredths)) ++sampled;
    }
    std::printf("  %2d %%: %5ld of 0,01 to 1.000,00 depart, %5ld of a sample to 999.999,99\n",
                hundredths / 100, first, sampled);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const long samples = argc > 1 ? std::atol(argv[1]) : 2000000;
  withinTheForm();
  std::mt19937_64 random(2026);
  std::printf(
      "%ld amounts each, from 2^31 units to the largest the command line takes, any rate:\n",
      samples);
  for (Currency currency : {Currency::kEuro, Currency::kLire}) {
    for (KnownAmount known : {KnownAmount::kTotal, KnownAmount::kVat, KnownAmount::kTaxable}) {
      long departures = 0;
      long refused = 0;
      for (long i = 0; i < samples; ++i) {
        const std::int64_t units =
            std::int64_t{1} << 31 |
            static_cast<std::int64_t>(random() % (velmorantis::kLineRange.mostTotal - (1LL << 31)));
        const int hundredths = static_cast<int>(random() % 9999 + 1);
        const double given = velmorantis::amountOfUnits(units, currency);
        velmorantis::Amounts amounts;
        if (known == KnownAmount::kTotal) amounts.total = given;
        if (known == KnownAmount::kVat) amounts.vat = given;
        if (known == KnownAmount::kTaxable) amounts.taxable = given;
        const velmorantis::Derivation d =
            velmorantis::deriveAmounts(amounts, velmorantis::rateOfHundredths(hundredths), currency,
                                       velmorantis::SplitMethod::kForm, velmorantis::kLineRange);
        const velmorantis::UnitAmounts want = exact(known, units, hundredths);
        if (d.outcome != velmorantis::Derivation::kDone) {
          ++refused;  // a figure past the range: refused, not wrong
          continue;
        }
        if (d.units.total != want.total || d.units.vat != want.vat ||
            d.units.taxable != want.taxable)
          ++departures;
      }
      const long computed = samples - refused;
      std::printf("  %-4s given %-8s %7ld of %8ld computed depart (%.3f %%), %ld past the range\n",
                  currency == Currency::kEuro ? "Euro" : "Lire",
                  known == KnownAmount::kTotal ? "total"
                  : known == KnownAmount::kVat ? "VAT"
                                               : "taxable",
                  departures, computed,
                  computed > 0
                      ? 100.0 * static_cast<double>(departures) / static_cast<double>(computed)
                      : 0.0,
                  refused);
    }
  }
  return 0;
}
