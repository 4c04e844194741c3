#include "bridge/rapport.h"

#include "bridge/i18n.h"
#include "common/lecture.h"
#include "common/ligne_processus.h"
#include "common/navigateurs.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace sorvane {

namespace {

// The kernel gives no process a number above 2^22; an application of more
// processes than this is no application a person runs.
constexpr long long PID_MAX = 1LL << 22;
constexpr std::size_t PIDS_APPLICATION_MAX = 4096;

QString _texte(const Json& objet, const char* cle, const QString& defaut = {}) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || !valeur->is_string()) return defaut;
  return QString::fromStdString(valeur->get_ref<const std::string&>());
}

Json _objet(const Json& objet, const char* cle) {
  const auto valeur = objet.find(cle);
  if (valeur == objet.end() || !valeur->is_object()) return Json::object();
  return *valeur;
}

// Whether the report's measures name another process than the line does: the
// measure under the line's number bears another name, or the most active
// process of the line's name (the one the engine judged) has another number.
bool _contredit_par_les_mesures(const ProcessusDeLigne& processus, const std::vector<Json>& mesures) {
  bool nom_vu = false;
  for (const Json& mesure : mesures) {
    const auto nom = mesure.find("Nom");
    const auto pid = mesure.find("PID");
    if (nom == mesure.end() || !nom->is_string() || pid == mesure.end() || !pid->is_number_integer()) continue;
    const std::string& brut = nom->get_ref<const std::string&>();
    // Older engines wrote the name as it was.
    const bool meme_nom = brut == processus.nom || nom_sur_ligne(brut) == processus.nom;
    const bool meme_pid = pid->get<long long>() == *processus.pid;
    if (meme_pid != meme_nom && (meme_pid || !nom_vu)) return true;
    nom_vu = nom_vu || meme_nom;
  }
  return false;
}

// The application a finding names by its main process: the entry under that
// number. A finding whose name differs from the entry's process, or with no
// entry, is contradicted: another program may bear that number now.
const Json* _application_de(const ProcessusDeLigne& processus, const std::vector<Json>& applications) {
  for (const Json& a : applications) {
    const auto pid = a.find("PID");
    if (pid != a.end() && pid->is_number_integer() && pid->get<long long>() == *processus.pid) return &a;
  }
  return nullptr;
}

std::vector<Constat> _de_gravite(const std::vector<Constat>& constats, int gravite) {
  std::vector<Constat> choisis;
  std::copy_if(constats.begin(), constats.end(), std::back_inserter(choisis),
               [gravite](const Constat& c) { return c.gravite == gravite; });
  return choisis;
}

}  // namespace

std::optional<int> lire_gravite(const Json& valeur) {
  if (valeur.is_number_integer()) {
    if (valeur.is_number_unsigned()) {
      const auto n = valeur.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(n);
    }
    const auto n = valeur.get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
  }
  if (valeur.is_number_float()) {
    const double d = std::trunc(valeur.get<double>());
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(d);
  }
  if (valeur.is_string()) {
    const auto n = lire_entier_souple(valeur.get_ref<const std::string&>());
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*n);
  }
  return std::nullopt;
}

namespace {

// The engine writes English names whatever the language.
QDateTime _moment_analyse(const QString& texte) {
  return QLocale::c().toDateTime(texte.simplified(), QStringLiteral("dddd d MMMM yyyy HH:mm:ss"));
}

}  // namespace

std::optional<qint64> lire_date_analyse(const QString& texte) {
  const QDateTime moment = _moment_analyse(texte);
  if (!moment.isValid()) return std::nullopt;
  return moment.toSecsSinceEpoch();
}

QString date_analyse_lisible(const QString& texte) {
  const QDateTime moment = _moment_analyse(texte);
  if (!moment.isValid()) return texte;
  // To the minute: the seconds of a run that lasts half a minute tell nobody
  // anything.
  if (langue_courante() == u"en")
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(moment, QStringLiteral("dddd, MMMM d, yyyy 'at' HH:mm"));
  return QLocale(QLocale::French, QLocale::France).toString(moment, QStringLiteral("dddd d MMMM yyyy 'à' HH:mm"));
}

QString date_analyse_lisible(const Json& machine) {
  if (!machine.is_object()) return {};
  const auto date = machine.find("DateAnalyse");
  if (date == machine.end() || !date->is_object()) return {};
  return date_analyse_lisible(_texte(*date, "DateTime"));
}

Constat Constat::depuis_json(const Json& brut) {
  if (!brut.is_object()) throw std::runtime_error("un constat du rapport n'est pas un objet JSON");
  Constat c;
  if (const auto g = brut.find("Gravite"); g != brut.end() && !g->is_null()) {
    const auto gravite = lire_gravite(*g);
    if (!gravite) throw std::runtime_error("gravité illisible dans le rapport : " + g->dump());
    c.gravite = *gravite;
  }
  c.regle = _texte(brut, "Regle");
  c.titre = _texte(brut, "Titre");
  c.explication = _texte(brut, "Explication");
  c.action = _texte(brut, "Action");
  c.technique = _texte(brut, "Technique");
  c.ou = _texte(brut, "Ou");
  c.reparation = _texte(brut, "Reparation");
  if (c.reparation.isEmpty()) c.reparation = QStringLiteral("NON DEFINIE");
  c.cible = _texte(brut, "Cible");
  if (const auto conf = brut.find("Confirmation"); conf != brut.end() && conf->is_boolean())
    c.confirmation = conf->get<bool>();
  return c;
}

std::optional<QString> Constat::nom_processus() const {
  const auto processus = lire_ligne_processus(technique.toStdString());
  if (!processus || processus->nom.empty()) return std::nullopt;
  return QString::fromStdString(processus->nom);
}

std::optional<qint64> Constat::pid_processus() const {
  if (processus_contredit) return std::nullopt;
  const auto processus = lire_ligne_processus(technique.toStdString());
  if (!processus) return std::nullopt;
  return processus->pid;
}

std::optional<QString> Constat::navigateur() const {
  const auto cle = navigateur_dans(technique.toStdString());
  if (!cle) return std::nullopt;
  return QString::fromLatin1(cle->data(), static_cast<qsizetype>(cle->size()));
}

Controle Controle::depuis_json(const Json& brut) {
  if (!brut.is_object()) throw std::runtime_error("une ligne du bilan n'est pas un objet JSON");
  Controle c;
  c.cle = _texte(brut, "Cle");
  c.point = _texte(brut, "Point");
  c.etat = _texte(brut, "Etat", QStringLiteral("NON EVALUE"));
  c.mesure = _texte(brut, "Mesure");
  return c;
}

Rapport Rapport::depuis_json(const Json& document) {
  if (!document.is_object()) throw std::runtime_error("le rapport n'est pas un objet JSON");
  Rapport r;
  if (const auto constats = document.find("Constats"); constats != document.end() && constats->is_array())
    for (const Json& brut : *constats) r.constats.push_back(Constat::depuis_json(brut));
  if (const auto controles = document.find("Controles"); controles != document.end() && controles->is_array())
    for (const Json& brut : *controles) r.controles.push_back(Controle::depuis_json(brut));
  r.machine = _objet(document, "Machine");
  r.systeme = _objet(document, "Systeme");
  if (const auto mesures = document.find("Mesures"); mesures != document.end() && mesures->is_array())
    for (const Json& mesure : *mesures)
      if (mesure.is_object()) r.mesures.push_back(mesure);
  if (const auto applications = document.find("Applications");
      applications != document.end() && applications->is_array())
    for (const Json& a : *applications)
      if (a.is_object()) r.applications.push_back(a);
  const Json date = _objet(r.machine, "DateAnalyse");
  const std::optional<qint64> date_analyse = lire_date_analyse(_texte(date, "DateTime"));
  for (Constat& constat : r.constats) {
    constat.date_analyse = date_analyse;
    const auto processus = lire_ligne_processus(constat.technique.toStdString());
    if (constat.regle.startsWith(QStringLiteral("R14-"))) {
      // The applications' list, not the processes', says which process leads
      // the application: its workers may bear its name and be busier.
      const Json* application = processus && processus->pid ? _application_de(*processus, r.applications) : nullptr;
      constat.processus_contredit = processus && processus->pid &&
                                    (application == nullptr || _texte(*application, "Processus").toStdString() != processus->nom);
      if (application != nullptr) {
        constat.icone_application = _texte(*application, "Icone");
        if (const auto n = application->find("NbProcessus"); n != application->end() && n->is_number_integer())
          constat.processus_application = static_cast<int>(n->get<long long>());
        if (const auto o = application->find("Onglets"); o != application->end() && o->is_number_integer() &&
                                                           o->get<long long>() >= 0 && o->get<long long>() < (1LL << 30))
          constat.onglets_application = static_cast<int>(o->get<long long>());
        if (const auto pids = application->find("Pids"); pids != application->end() && pids->is_array())
          for (const Json& pid : *pids) {
            if (constat.pids_application.size() >= PIDS_APPLICATION_MAX) break;
            if (pid.is_number_integer() && pid.get<long long>() > 0 && pid.get<long long>() <= PID_MAX)
              constat.pids_application.push_back(static_cast<qint64>(pid.get<long long>()));
          }
      }
      continue;
    }
    constat.processus_contredit = processus && processus->pid && _contredit_par_les_mesures(*processus, r.mesures);
  }
  r.traitement = _objet(document, "Traitement");
  if (const auto regles = r.traitement.find("ReglesADefinir"); regles != r.traitement.end() && regles->is_array())
    for (const Json& regle : *regles)
      if (regle.is_string()) r.regles_a_definir.append(QString::fromStdString(regle.get<std::string>()));
  return r;
}

std::vector<Constat> Rapport::problemes() const { return _de_gravite(constats, 3); }
std::vector<Constat> Rapport::vigilances() const { return _de_gravite(constats, 2); }
std::vector<Constat> Rapport::infos() const { return _de_gravite(constats, 1); }

std::vector<Constat> Rapport::tries() const {
  std::vector<Constat> tries = constats;
  std::stable_sort(tries.begin(), tries.end(),
                   [](const Constat& a, const Constat& b) { return a.gravite > b.gravite; });
  return tries;
}

std::vector<Controle> Rapport::points_en_alerte() const {
  std::vector<Controle> alertes;
  std::copy_if(controles.begin(), controles.end(), std::back_inserter(alertes),
               [](const Controle& c) { return c.etat == u"ALERTE"; });
  return alertes;
}

bool Rapport::tout_va_bien() const {
  return std::none_of(constats.begin(), constats.end(),
                      [](const Constat& c) { return c.gravite == 3 || c.gravite == 2; }) &&
         points_en_alerte().empty();
}

QString Rapport::resume() const {
  if (tout_va_bien()) return t("resume.tout_va_bien");
  QStringList morceaux;
  const auto nb_problemes = problemes().size();
  auto nb_vigilances = vigilances().size();
  // Lines in alert that no finding explains are the points to watch.
  if (nb_problemes == 0 && nb_vigilances == 0) nb_vigilances = points_en_alerte().size();
  if (nb_problemes == 1) morceaux << t("resume.probleme_un");
  else if (nb_problemes > 1) morceaux << t("resume.problemes_n", {{"n", nb_problemes}});
  if (nb_vigilances == 1) morceaux << t("resume.vigilance_un");
  else if (nb_vigilances > 1) morceaux << t("resume.vigilances_n", {{"n", nb_vigilances}});
  return morceaux.join(t("resume.jointure"));
}

QString ligne_compte_bilan(const std::vector<Controle>& controles) {
  const auto nombre = [&](const char16_t* etat) {
    return static_cast<int>(
        std::count_if(controles.begin(), controles.end(), [&](const Controle& c) { return c.etat == etat; }));
  };
  const int total = static_cast<int>(controles.size());
  const int ok = nombre(u"OK");
  const int alerte = nombre(u"ALERTE");
  const int info = nombre(u"INFO");
  const int sans_objet = nombre(u"SANS OBJET");
  // An unknown state reads as not evaluated (the report model's default).
  const int non_verifies = total - ok - alerte - info - sans_objet;
  if (ok + alerte == total)
    return alerte > 0 ? t("bilan.resume_problemes", {{"total", total}, {"ok", ok}, {"alerte", alerte}})
                      : t("bilan.resume_ok", {{"total", total}, {"ok", ok}});
  // Every line is counted once, so that the figures add up to the total, and a
  // line that does not apply (no battery on a desktop) is not one left
  // unchecked.
  QStringList detail{t("bilan.compte_conformes", {{"n", ok}})};
  const std::pair<int, QString> autres[] = {{alerte, t("bilan.compte_a_surveiller", {{"n", alerte}})},
                                            {info, t("bilan.compte_pour_information", {{"n", info}})},
                                            {non_verifies, t("bilan.compte_non_verifies", {{"n", non_verifies}})},
                                            {sans_objet, t("bilan.compte_sans_objet", {{"n", sans_objet}})}};
  for (const auto& [n, morceau] : autres)
    if (n > 0) detail << morceau;
  return t("bilan.compte_examines", {{"total", total}, {"detail", detail.join(QStringLiteral(", "))}});
}

}  // namespace sorvane
