#pragma once

#include "bridge/rapport.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace sorvane {

// The PDF report a repairer hands to a client: the machine, the summary,
// every finding with its explanation, action and technical line, the
// before/after comparison when an earlier report is given, and the repairer's
// company name and logo in the header.

// A PDF that could not be written. Its text says why, worded for the user.
class ErreurExport : public std::runtime_error {
 public:
  explicit ErreurExport(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const noexcept { return message_; }

 private:
  QString message_;
};

// Writes the report to `chemin`. Empty names leave their lines out; a logo
// that cannot be read is left out without a word. An existing file is
// replaced only once the new one is whole. Throws ErreurExport when the file
// cannot be written in full.
void exporter_pdf(const Rapport& rapport, const QString& chemin, const QString& nom_client = {},
                  const std::optional<Rapport>& rapport_avant = std::nullopt, const QString& nom_entreprise = {},
                  const QString& chemin_logo = {});

}  // namespace sorvane
