#pragma once

// The builders of the PDF report's HTML, seen only by their unit and its
// tests. Every text from the report, the settings or the user is escaped
// before it enters the HTML.

#include "bridge/rapport.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <optional>

namespace sorvane::detail {

// The name under which the logo is given to the document.
inline constexpr const char* RESSOURCE_LOGO = "logo_pro";
// The logo's box in the header, in document pixels.
inline constexpr int COTE_LOGO = 48;

// A finding's text, escaped, its "<<term>>" and "**term**" marks turned into
// bold purple terms.
QString _vers_html(const QString& texte);

// The maker and model, "Ordinateur" when neither is known.
QString _entete_machine(const Rapport& rapport);

// The header: the plain title, or the company's name and/or its logo drawn at
// `taille_logo` (none without a logo).
QString _html_entete(const QString& nom_entreprise, std::optional<QSize> taille_logo);

QString _html_comparaison(const Rapport& avant, const Rapport& apres);

QString _bloc_probleme(const Constat& constat);

// The whole document, dated `moment`.
QString _html_rapport(const Rapport& rapport, const QString& nom_client, const std::optional<Rapport>& rapport_avant,
                      const QString& nom_entreprise, std::optional<QSize> taille_logo, const QDateTime& moment);

}  // namespace sorvane::detail
