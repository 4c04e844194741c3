#include "monitoring/decisions_surveillance.h"

#include <QChar>
#include <QDir>

namespace sorvane {

namespace {

const QString FIN_CRLF = QStringLiteral("\r\n");

bool _caractere_de_controle(char16_t c) { return c < 0x20 || c == 0x7f; }

// One quoted word of a command line of systemd. Specifiers ("%n") are
// expanded everywhere; "$NAME" only in the arguments, never in the executable,
// where a doubled "$" would stay doubled.
QString _mot_systemd(const QString& mot, bool argument) {
  QString resultat = QStringLiteral("\"");
  for (const QChar qc : mot) {
    const char16_t c = qc.unicode();
    switch (c) {
      case u'\\': resultat += QStringLiteral("\\\\"); break;
      case u'"': resultat += QStringLiteral("\\\""); break;
      case u'%': resultat += QStringLiteral("%%"); break;
      case u'\n': resultat += QStringLiteral("\\n"); break;
      case u'\t': resultat += QStringLiteral("\\t"); break;
      case u'\r': resultat += QStringLiteral("\\r"); break;
      default:
        if (c == u'$' && argument) {
          resultat += QStringLiteral("$$");
        } else if (_caractere_de_controle(c)) {
          resultat += QStringLiteral("\\x%1").arg(static_cast<int>(c), 2, 16, QLatin1Char('0'));
        } else {
          resultat += qc;
        }
    }
  }
  return resultat + u'"';
}

// The code points of a text; a lone surrogate stands for itself.
template <typename Action>
void _parcourir(const QString& texte, Action action) {
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const QChar c = texte.at(i);
    if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) {
      action(static_cast<char32_t>(QChar::surrogateToUcs4(c, texte.at(i + 1))));
      ++i;
    } else {
      action(static_cast<char32_t>(c.unicode()));
    }
  }
}

bool _imprimable(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c != 0x7f;
  switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
      return false;
    default:
      return true;
  }
}

}  // namespace

QString dossier_unites_utilisateur(const QString& xdg_config_home, const QString& home) {
  const QString base = xdg_config_home.isEmpty() ? QDir(home).filePath(QStringLiteral(".config")) : xdg_config_home;
  return QDir(base).filePath(QStringLiteral("systemd/user"));
}

QString lien_activation_minuterie(const QString& dossier_unites) {
  return QDir(dossier_unites).filePath(QStringLiteral("timers.target.wants/") + NOM_UNITE + QStringLiteral(".timer"));
}

bool executable_accepte_par_systemd(const QString& chemin) {
  for (const QChar c : chemin)
    if (c == u'"' || c == u'\'' || c == u'\\' || _caractere_de_controle(c.unicode())) return false;
  return true;
}

QString ligne_exec_start(const QString& chemin_veilleur) {
  if (executable_accepte_par_systemd(chemin_veilleur)) return _mot_systemd(chemin_veilleur, false);
  return RELAIS_EXECUTION + u' ' + _mot_systemd(chemin_veilleur, true);
}

QByteArray texte_service(const QString& chemin_veilleur) {
  const QString texte = QStringLiteral(
                            "# Genere par Sorvane. Verification periodique en arriere-plan --\n"
                            "# ne ferme jamais rien seul, notifie seulement (voir Surveillance-Linux).\n"
                            "[Unit]\n"
                            "Description=Sorvane - Surveillance continue\n"
                            "\n"
                            "[Service]\n"
                            "Type=oneshot\n"
                            "ExecStart=") +
                        ligne_exec_start(chemin_veilleur) + u'\n';
  return texte.toUtf8();
}

QByteArray texte_minuterie(int intervalle_minutes) {
  const QString n = QString::number(intervalle_minutes);
  return QStringLiteral(
             "[Unit]\n"
             "Description=Sorvane - Declencheur de la surveillance continue\n"
             "\n"
             "[Timer]\n"
             "OnBootSec=%1min\n"
             "OnUnitActiveSec=%1min\n"
             "Persistent=true\n"
             "\n"
             "[Install]\n"
             "WantedBy=timers.target\n")
      .arg(n)
      .toUtf8();
}

QByteArray texte_lanceur(const QString& chemin_veilleur, const VersPageAnsi& vers_page, const QString& powershell) {
  const QString texte =
      QStringLiteral("' Genere par Sorvane. Lance la surveillance sans jamais afficher") + FIN_CRLF +
      QStringLiteral("' de fenetre, meme le flash bref d'une tache planifiee.") + FIN_CRLF +
      QStringLiteral("Set objShell = CreateObject(\"WScript.Shell\")") + FIN_CRLF +
      QStringLiteral("commande = \"\"\"") + powershell +
      QStringLiteral("\"\" -ExecutionPolicy Bypass -NoProfile -WindowStyle Hidden -File \"\"") +
      chemin_veilleur + QStringLiteral("\"\"\"") + FIN_CRLF + QStringLiteral("objShell.Run commande, 0, False") +
      FIN_CRLF;
  QByteArray octets;
  _parcourir(texte, [&](char32_t c) {
    const std::optional<QByteArray> dans_la_page = vers_page ? vers_page(c) : std::nullopt;
    octets += dans_la_page ? *dans_la_page : QByteArray("?");
  });
  return octets;
}

QStringList arguments_requete_tache() { return {QStringLiteral("/Query"), QStringLiteral("/TN"), NOM_TACHE}; }

bool tache_dans_requete(bool reussie, const QString& sortie) {
  return reussie && sortie.contains(NOM_TACHE, Qt::CaseInsensitive);
}

QStringList arguments_creation_tache(const QString& chemin_lanceur, int intervalle_minutes, const QString& wscript) {
  return {QStringLiteral("/Create"),
          QStringLiteral("/TN"),
          NOM_TACHE,
          QStringLiteral("/TR"),
          u'"' + wscript + QStringLiteral("\" //B \"") + chemin_lanceur + u'"',
          QStringLiteral("/SC"),
          QStringLiteral("MINUTE"),
          QStringLiteral("/MO"),
          QString::number(intervalle_minutes),
          QStringLiteral("/F")};
}

QStringList arguments_suppression_tache() {
  return {QStringLiteral("/Delete"), QStringLiteral("/TN"), NOM_TACHE, QStringLiteral("/F")};
}

QString litteral_erreur(const QString& texte) {
  const bool apostrophe = texte.contains(u'\'');
  const QChar guillemet = apostrophe && !texte.contains(u'"') ? u'"' : u'\'';
  QString resultat = guillemet;
  _parcourir(texte, [&](char32_t c) {
    if (c == U'\\') {
      resultat += QStringLiteral("\\\\");
    } else if (c == guillemet.unicode()) {
      resultat += u'\\';
      resultat += guillemet;
    } else if (c == U'\n') {
      resultat += QStringLiteral("\\n");
    } else if (c == U'\r') {
      resultat += QStringLiteral("\\r");
    } else if (c == U'\t') {
      resultat += QStringLiteral("\\t");
    } else if (!_imprimable(c)) {
      if (c < 0x100)
        resultat += QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
      else if (c < 0x10000)
        resultat += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
      else
        resultat += QStringLiteral("\\U%1").arg(static_cast<uint>(c), 8, 16, QLatin1Char('0'));
    } else {
      resultat += QString::fromUcs4(&c, 1);
    }
  });
  return resultat + guillemet;
}

QByteArray ligne_journal(const QDateTime& moment, int code, const QStringList& commande, const QString& erreur) {
  return (moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  code=") + QString::number(code) +
          QStringLiteral("  cmd=") + commande.join(u' ') + QStringLiteral("  erreur=") + litteral_erreur(erreur) +
          FIN_CRLF)
      .toUtf8();
}

}  // namespace sorvane
