#include "export/export_rapport.h"
#include "export/export_rapport_detail.h"

#include "bridge/i18n.h"
#include "bridge/lecture_bornee.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace sorvane {

namespace {

// The report's own headings: French whatever the interface language.
const QString TITRE_SEUL = QStringLiteral("SORVANE — Rapport de diagnostic");
const QString SOUS_TITRE = QStringLiteral("Rapport de diagnostic Sorvane");
const QString ORDINATEUR = QStringLiteral("Ordinateur");
const QString CLIENT = QStringLiteral("Client : ");
const QString AUCUN_POINT = QStringLiteral("Aucun point à signaler.");
const QString TITRE_COMPARAISON = QStringLiteral("AVANT / APRÈS L'INTERVENTION");
const QString COMPTES = QStringLiteral("%1 point(s) avant intervention → %2 point(s) après");
const QString TITRE_RESOLUS = QStringLiteral("RÉSOLU PENDANT L'INTERVENTION");
const QString AUCUN = QStringLiteral("Aucun.");
const QString TITRE_NOUVEAUX = QStringLiteral("APPARU DEPUIS");
const QString PIED = QStringLiteral("Généré avec Sorvane");

const QString VIOLET = QStringLiteral("#7C3FD4");

// A logo is drawn 48 pixels wide: four times that keeps it sharp on paper, and
// a photograph straight from a camera does not swell the file.
constexpr int COTE_MAX_IMAGE_LOGO = 4 * detail::COTE_LOGO;
// A photograph straight from a camera, with room to spare.
constexpr qsizetype TAILLE_MAX_LOGO = qsizetype{64} << 20;

constexpr int TAILLE_TEXTE_POINTS = 11;
// A letter spacing that Qt does not round to none (it counts in 1/64 of a
// dot), and that nothing on paper shows.
constexpr qreal ESPACEMENT_SANS_LIGATURE = 1.0 / 32.0;

// What Qt's PDF writer ends every file with; a file cut short lacks it.
const QByteArray FIN_PDF = QByteArrayLiteral("%%EOF");

QString _echapper(const QString& texte) { return texte.toHtmlEscaped(); }

QString _texte_machine(const Rapport& rapport, const char* cle) {
  const auto valeur = rapport.machine.find(cle);
  if (valeur == rapport.machine.end() || !valeur->is_string()) return {};
  return QString::fromStdString(valeur->get_ref<const std::string&>()).trimmed();
}

int _comptes(const Rapport& rapport) {
  return static_cast<int>(std::count_if(rapport.constats.begin(), rapport.constats.end(),
                                        [](const Constat& c) { return c.gravite == 3 || c.gravite == 2; }));
}

std::set<QString> _regles(const Rapport& rapport) {
  std::set<QString> regles;
  for (const Constat& c : rapport.constats) regles.insert(c.regle);
  return regles;
}

// The findings of `de` whose rule none of `sans` has, most serious first.
std::vector<Constat> _absents_de(const Rapport& de, const Rapport& sans) {
  const std::set<QString> regles = _regles(sans);
  std::vector<Constat> absents;
  for (const Constat& c : de.tries())
    if (!regles.contains(c.regle)) absents.push_back(c);
  return absents;
}

QString _paragraphe(const char* style, const QString& html) {
  return QStringLiteral("<p style=\"%1\">%2</p>").arg(QLatin1String(style), html);
}

struct Logo {
  QImage image;
  QSize taille;  // as drawn, in document pixels
};

std::optional<Logo> _charger_logo(const QString& chemin) {
  if (chemin.isEmpty()) return std::nullopt;
  // The path was chosen once and kept: whatever lies there now is read like
  // any stored file, never waited on.
  QByteArray octets;
  try {
    octets = lire_octets_bornes(chemin, TAILLE_MAX_LOGO, Liens::suivis);
  } catch (const ErreurLecture&) {
    return std::nullopt;
  }
  QBuffer tampon(&octets);
  QImageReader lecteur(&tampon);
  lecteur.setAutoTransform(true);
  QImage image = lecteur.read();
  if (image.isNull()) return std::nullopt;
  // Kept in its proportions: a wide brand mark squeezed into a square would
  // misrepresent the repairer on their own document.
  const QSize taille = image.size().scaled(detail::COTE_LOGO, detail::COTE_LOGO, Qt::KeepAspectRatio);
  if (taille.isEmpty()) return std::nullopt;
  if (image.width() > COTE_MAX_IMAGE_LOGO || image.height() > COTE_MAX_IMAGE_LOGO)
    image = image.scaled(COTE_MAX_IMAGE_LOGO, COTE_MAX_IMAGE_LOGO, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return Logo{image, taille};
}

[[noreturn]] void _echec(const QString& message, const QString& raison = {}) {
  throw ErreurExport(raison.isEmpty() ? message : message + QStringLiteral("\n\n(") + raison + u')');
}

// The file printed in the target's folder, removed unless it became the
// target: a failed export never leaves a half file behind, nor replaces a
// report the user already had.
class FichierProvisoire {
 public:
  explicit FichierProvisoire(const QString& dossier) {
    QFile fichier;
    for (int essai = 0; essai < 16 && !fichier.isOpen(); ++essai) {
      chemin_ = QDir(dossier).filePath(QStringLiteral(".sorvane-export-%1.partiel")
                                           .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
      fichier.setFileName(chemin_);
      // New only: a name that happens to exist is never written over.
      if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !fichier.exists()) break;
    }
    if (!fichier.isOpen()) {
      chemin_.clear();
      _echec(t("export.erreur_ecriture", {{"chemin", QDir::toNativeSeparators(dossier)}}), fichier.errorString());
    }
  }
  ~FichierProvisoire() {
    if (!chemin_.isEmpty()) QFile::remove(chemin_);
  }
  FichierProvisoire(const FichierProvisoire&) = delete;
  FichierProvisoire& operator=(const FichierProvisoire&) = delete;

  const QString& chemin() const { return chemin_; }

  // Replaces `cible` in one step; false (and the file still provisional) on
  // failure, with the system's reason.
  bool devenir(const QString& cible, QString& raison) {
    std::error_code erreur;
    std::filesystem::rename(std::filesystem::path(chemin_.toStdU16String()),
                            std::filesystem::path(cible.toStdU16String()), erreur);
    if (erreur) {
      raison = QString::fromLocal8Bit(erreur.message());
      return false;
    }
    chemin_.clear();
    return true;
  }

 private:
  QString chemin_;
};

// Whether the printer wrote a whole PDF: it ends as a PDF ends, and the
// cross-reference table sits where the writer said, which fails as soon as
// one byte went missing on the way (a full disk drops whole blocks).
bool _pdf_entier(const QString& chemin) {
  QFile fichier(chemin);
  if (!fichier.open(QIODevice::ReadOnly)) return false;
  const qint64 taille = fichier.size();
  if (taille < 64) return false;
  const qint64 debut_fin = std::max<qint64>(0, taille - 256);
  if (!fichier.seek(debut_fin)) return false;
  const QByteArray fin = fichier.read(taille - debut_fin);
  if (!fin.trimmed().endsWith(FIN_PDF)) return false;
  static const QRegularExpression motif_xref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
  const auto trouve = motif_xref.match(QString::fromLatin1(fin));
  if (!trouve.hasMatch()) return false;
  bool lu = false;
  const qint64 position = trouve.captured(1).toLongLong(&lu);
  if (!lu || position <= 0 || position >= taille || !fichier.seek(position)) return false;
  return fichier.read(4) == "xref";
}

// The text document's own margin around every page, as its printing sets it.
constexpr double MARGE_CM = 2.0;
// Dots per inch of the PDF's coordinates, those of a high-resolution printer.
constexpr int RESOLUTION_PDF = 1200;

// Every table of the document's top level (the header, the comparison, each
// finding) whole on one page: one that would run over a page's foot starts
// the next page instead, so that no block leaves its title at the foot of a
// page, its grey ground running through the margin, and its last line alone
// on the next. A table taller than a page is left to break.
void _garder_blocs_entiers(QTextDocument& document) {
  const qreal hauteur = document.pageSize().height();
  QAbstractTextDocumentLayout* mise_en_page = document.documentLayout();
  const QList<QTextFrame*> cadres = document.rootFrame()->childFrames();
  // Moving one table down moves all that follow: top to bottom, each looked
  // at once the ones above it are settled.
  for (QTextFrame* cadre : cadres) {
    const QRectF place = mise_en_page->frameBoundingRect(cadre);
    if (place.height() >= hauteur) continue;
    const auto page_haut = static_cast<long long>(std::floor(place.top() / hauteur));
    const auto page_bas = static_cast<long long>(std::floor((place.bottom() - 1) / hauteur));
    if (page_haut == page_bas) continue;
    QTextFrameFormat format = cadre->frameFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cadre->setFrameFormat(format);
  }
}

// What QTextDocument::print does with a document of no page size (each page
// of the printer's page, a 2 cm margin, the page's number at its foot), with
// the document laid out on the page before it is printed, so that its blocks
// can be kept whole. False when the printer could not be started.
bool _imprimer(QTextDocument& document, QPdfWriter& imprimante) {
  QPainter peintre;
  if (!peintre.begin(&imprimante)) return false;
  document.documentLayout()->setPaintDevice(&imprimante);
  const qreal marge_x = MARGE_CM / 2.54 * imprimante.logicalDpiX();
  const qreal marge_y = MARGE_CM / 2.54 * imprimante.logicalDpiY();
  const QSizeF page(imprimante.width() - 2 * marge_x, imprimante.height() - 2 * marge_y);
  QTextFrameFormat racine = document.rootFrame()->frameFormat();
  racine.setMargin(0);
  document.rootFrame()->setFrameFormat(racine);
  document.setPageSize(page);
  _garder_blocs_entiers(document);

  const QFont police_numero(document.defaultFont(), &imprimante);
  const int pages = document.pageCount();
  for (int i = 0; i < pages; ++i) {
    if (i > 0 && !imprimante.newPage()) return false;
    // Short of the next page by one dot of the printer: a block moved to the
    // top of that page would otherwise leave a hairline of its ground here.
    const QRectF vue(0, i * page.height(), page.width(), page.height() - 1);
    peintre.save();
    peintre.translate(marge_x, marge_y - vue.top());
    peintre.setClipRect(vue);
    QAbstractTextDocumentLayout::PaintContext contexte;
    contexte.clip = vue;
    // Paper is white whatever the desktop's palette says text is.
    contexte.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&peintre, contexte);
    peintre.restore();

    // At the foot, right-aligned under the text, as the text document does.
    peintre.setFont(police_numero);
    const QString numero = QString::number(i + 1);
    const QFontMetricsF metrique(police_numero, &imprimante);
    peintre.drawText(QPointF(imprimante.width() - marge_x - metrique.horizontalAdvance(numero),
                             imprimante.height() - marge_y + metrique.ascent() + 5.0 * imprimante.logicalDpiY() / 72.0),
                     numero);
  }
  return peintre.end();
}

}  // namespace

namespace detail {

QString _vers_html(const QString& texte) {
  QString html = _echapper(texte);
  const QString remplacement = QStringLiteral("<b style=\"color:%1;\">\\1</b>").arg(VIOLET);
  // The marks are found in their escaped form: escaping came first, so that a
  // program named "<b>" stays text.
  static const QRegularExpression chevrons(QStringLiteral("&lt;&lt;\\s*([^\\n]+?)\\s*&gt;&gt;"));
  static const QRegularExpression etoiles(QStringLiteral("\\*\\*([^\\n]+?)\\*\\*"));
  html.replace(chevrons, remplacement);
  html.replace(etoiles, remplacement);
  return html;
}

QString _entete_machine(const Rapport& rapport) {
  QStringList parties;
  for (const char* cle : {"Fabricant", "Modele"}) {
    const QString partie = _texte_machine(rapport, cle);
    if (!partie.isEmpty() && partie != u"inconnu") parties << partie;
  }
  const QString nom = parties.join(u' ').trimmed();
  return nom.isEmpty() ? ORDINATEUR : nom;
}

QString _html_entete(const QString& nom_entreprise, std::optional<QSize> taille_logo) {
  if (nom_entreprise.isEmpty() && !taille_logo)
    return QStringLiteral("<h1 style=\"color:#7C3FD4; font-size:20pt;\">%1</h1>").arg(_echapper(TITRE_SEUL));
  QString html = QStringLiteral("<table cellpadding=\"0\" cellspacing=\"0\"><tr>");
  if (taille_logo)
    html += QStringLiteral("<td width=\"60\" style=\"padding-right:10px;\"><img src=\"%1\" width=\"%2\" height=\"%3\"></td>")
                .arg(QLatin1String(RESSOURCE_LOGO))
                .arg(taille_logo->width())
                .arg(taille_logo->height());
  html += QStringLiteral("<td>");
  if (!nom_entreprise.isEmpty())
    html += _paragraphe("font-size:16pt; font-weight:700; color:#0f172a; margin:0;", _echapper(nom_entreprise));
  html += _paragraphe("font-size:10pt; color:#7C3FD4; margin:0; font-weight:700;", _echapper(SOUS_TITRE));
  return html + QStringLiteral("</td></tr></table>");
}

QString _html_comparaison(const Rapport& avant, const Rapport& apres) {
  QString html = QStringLiteral(
      "<table width=\"100%\" cellpadding=\"10\" cellspacing=\"0\" "
      "style=\"background-color:#ecfdf5; margin-bottom:14px;\"><tr><td>");
  html += _paragraphe("font-size:9pt; font-weight:700; color:#059669; margin:0;", _echapper(TITRE_COMPARAISON));
  html += _paragraphe("font-size:11pt; color:#0f172a; margin:4px 0;",
                      _echapper(COMPTES.arg(_comptes(avant)).arg(_comptes(apres))));
  html += _paragraphe("font-size:9pt; font-weight:700; color:#059669; margin:8px 0 0 0;", _echapper(TITRE_RESOLUS));
  const std::vector<Constat> resolus = _absents_de(avant, apres);
  if (resolus.empty()) html += _paragraphe("font-size:10pt; color:#94a3b8; margin:2px 0;", _echapper(AUCUN));
  for (const Constat& c : resolus)
    html += _paragraphe("font-size:10pt; color:#0f172a; margin:2px 0;", QStringLiteral("✓ ") + _echapper(c.titre));
  const std::vector<Constat> nouveaux = _absents_de(apres, avant);
  if (!nouveaux.empty()) {
    html += _paragraphe("font-size:9pt; font-weight:700; color:#d97706; margin:10px 0 0 0;", _echapper(TITRE_NOUVEAUX));
    for (const Constat& c : nouveaux)
      html += _paragraphe("font-size:10pt; color:#0f172a; margin:2px 0;", QStringLiteral("• ") + _echapper(c.titre));
  }
  return html + QStringLiteral("</td></tr></table>");
}

QString _bloc_probleme(const Constat& constat) {
  QString html = QStringLiteral(
      "<table width=\"100%\" cellpadding=\"10\" cellspacing=\"0\" "
      "style=\"background-color:#f6f7fb; margin-bottom:10px;\"><tr><td>");
  html += _paragraphe("font-size:8pt; font-weight:700; color:#7C3FD4; margin:0;",
                      _echapper(libelle_gravite(constat.gravite)));
  html += _paragraphe("font-size:12pt; font-weight:700; color:#0f172a; margin:2px 0;", _echapper(constat.titre));
  html += _paragraphe("font-size:10pt; color:#475569; margin:2px 0;", _vers_html(constat.explication));
  html += _paragraphe("font-size:10pt; color:#0f172a; margin:6px 0 0 0;",
                      QStringLiteral("<b>%1 :</b> %2").arg(_echapper(t("export.label_action")), _vers_html(constat.action)));
  html += _paragraphe("font-size:7pt; color:#94a3b8; margin:6px 0 0 0; font-family:monospace;",
                      _echapper(constat.technique));
  return html + QStringLiteral("</td></tr></table>");
}

// The applications the processes made up, as the detail window lists them:
// what a repairer shows a client beside the findings.
QString _html_applications(const Rapport& rapport) {
  if (rapport.applications.empty()) return {};
  auto texte = [](const Json& a, const char* cle) -> QString {
    const auto v = a.find(cle);
    if (v == a.end()) return QStringLiteral("—");
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    if (v->is_number_integer()) return QString::number(v->get<long long>());
    if (v->is_number()) return QString::number(v->get<double>(), 'g', 6);
    return QStringLiteral("—");
  };
  QString html = QStringLiteral("<h3 style=\"font-size:11pt; color:#0f172a;\">%1</h3>")
                     .arg(_echapper(t("detail.applications.titre")));
  html += QStringLiteral("<table cellpadding=\"3\" cellspacing=\"0\" style=\"font-size:9pt; color:#475569;\">");
  html += QStringLiteral("<tr><td></td><td align=\"right\"><b>%1</b></td><td align=\"right\"><b>%2</b></td>"
                         "<td align=\"right\"><b>%3</b></td></tr>")
              .arg(_echapper(t("detail.processus.colonne_coeur")), _echapper(t("detail.applications.colonne_memoire")),
                   _echapper(t("detail.applications.colonne_processus")));
  for (const Json& a : rapport.applications)
    html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2%</td><td align=\"right\">%3</td>"
                           "<td align=\"right\">%4</td></tr>")
                .arg(_echapper(texte(a, "Nom")), _echapper(texte(a, "PctUnCoeur")),
                     _echapper(t("detail.applications.memoire", {{"go", texte(a, "MemoireGo")}})),
                     _echapper(texte(a, "NbProcessus")));
  return html + QStringLiteral("</table>");
}

QString _html_rapport(const Rapport& rapport, const QString& nom_client, const std::optional<Rapport>& rapport_avant,
                      const QString& nom_entreprise, std::optional<QSize> taille_logo, const QDateTime& moment) {
  QString html = QStringLiteral("<html><body style=\"font-family:sans-serif;\">");
  html += _html_entete(nom_entreprise, taille_logo);
  html += _paragraphe("color:#94a3b8; font-size:9pt;",
                      _echapper(moment.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" — ") +
                                _entete_machine(rapport)));
  // Exported days later, the report still says when the machine was measured.
  if (const QString analyse = date_analyse_lisible(rapport.machine); !analyse.isEmpty())
    html += _paragraphe("color:#94a3b8; font-size:9pt;",
                        _echapper(t("detail.machine.date_analyse") + u' ' + analyse));
  if (!nom_client.isEmpty())
    html += _paragraphe("color:#475569; font-size:11pt;",
                        _echapper(CLIENT) + QStringLiteral("<b>") + _echapper(nom_client) + QStringLiteral("</b>"));
  html += QStringLiteral("<h2 style=\"font-size:14pt; color:#0f172a;\">%1</h2>").arg(_echapper(rapport.resume()));
  // The same count as the application's summary: what was not checked is said,
  // never counted among the points to watch.
  if (!rapport.controles.empty())
    html += _paragraphe("font-size:10pt; color:#475569; margin:0 0 10px 0;",
                        _vers_html(ligne_compte_bilan(rapport.controles)));
  if (rapport_avant) html += _html_comparaison(*rapport_avant, rapport);
  const std::vector<Constat> tries = rapport.tries();
  if (tries.empty()) html += _paragraphe("color:#475569;", _echapper(AUCUN_POINT));
  for (const Constat& c : tries) html += _bloc_probleme(c);
  html += _html_applications(rapport);
  html += _paragraphe("font-size:7pt; color:#94a3b8; margin-top:16px;", _echapper(PIED));
  return html + QStringLiteral("</body></html>");
}

}  // namespace detail

void exporter_pdf(const Rapport& rapport, const QString& chemin, const QString& nom_client,
                  const std::optional<Rapport>& rapport_avant, const QString& nom_entreprise,
                  const QString& chemin_logo) {
  const QFileInfo cible(chemin);
  const QString dossier = cible.absolutePath();
  if (chemin.isEmpty() || !QFileInfo(dossier).isDir())
    _echec(t("export.erreur_dossier", {{"chemin", QDir::toNativeSeparators(dossier)}}));
  if (cible.isDir()) _echec(t("export.erreur_ecriture", {{"chemin", QDir::toNativeSeparators(chemin)}}));

  FichierProvisoire provisoire(dossier);

  // Before the document, which is laid out on it: it goes after the document.
  // Qt's own PDF writer, as the print module would use for a PDF file, at
  // its resolution and page (A4, 10-point margins): the print module stays
  // out of the application, which would otherwise load it at every start.
  QPdfWriter imprimante(provisoire.chemin());
  imprimante.setResolution(RESOLUTION_PDF);
  imprimante.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                       QPageLayout::Point));
  imprimante.setCreator(QStringLiteral("Sorvane"));
  imprimante.setTitle(SOUS_TITRE);

  QTextDocument document;
  // Without ligatures, a name copied out of the PDF is the name: "fi" in
  // "firefox" stays two letters for whoever searches for it. Qt leaves them
  // out of any text given a letter spacing, here one too small to see; the
  // scripts whose letters must join (Arabic, Hebrew, Devanagari) are still
  // shaped, which turning shaping off would undo.
  QFont police = document.defaultFont();
  police.setLetterSpacing(QFont::AbsoluteSpacing, ESPACEMENT_SANS_LIGATURE);
  // The size of what the report does not size itself ("Aucun point à
  // signaler.", the page numbers): that of its body text.
  police.setPointSize(TAILLE_TEXTE_POINTS);
  document.setDefaultFont(police);
  const std::optional<Logo> logo = _charger_logo(chemin_logo);
  if (logo)
    document.addResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(detail::RESSOURCE_LOGO)), logo->image);
  document.setHtml(detail::_html_rapport(rapport, nom_client, rapport_avant, nom_entreprise,
                                         logo ? std::optional<QSize>(logo->taille) : std::nullopt,
                                         QDateTime::currentDateTime()));

  const bool imprime = _imprimer(document, imprimante);

  // The writer fails only when it cannot open its file; one it could not
  // finish is found by reading back what reached the disk.
  if (!imprime)
    _echec(t("export.erreur_ecriture", {{"chemin", QDir::toNativeSeparators(dossier)}}));
  if (!_pdf_entier(provisoire.chemin())) _echec(t("export.erreur_incomplet"));
  QString raison;
  if (!provisoire.devenir(chemin, raison))
    _echec(t("export.erreur_ecriture", {{"chemin", QDir::toNativeSeparators(chemin)}}), raison);
}

}  // namespace sorvane
