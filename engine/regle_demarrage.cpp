#include "regle_demarrage.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "nombres.h"
#include "texte.h"

namespace sorvane::moteur {

namespace {

// A chain deeper than any real start (sysinit to graphical is about fifteen) or
// a manager answering without end stops here.
constexpr int PROFONDEUR_CHAINE_MAX = 64;
constexpr std::size_t MAILLONS_MAX = 256;

double secondes_de_us(std::uint64_t us) { return static_cast<double>(us) / 1e6; }

bool dans_la_plage(const std::optional<TempsUnite>& t, std::uint64_t fin_us) {
  return t && t->active_us > 0 && t->active_us <= fin_us;
}

void suivre(const std::string& unite, int niveau, const SourceUnites& source,
            std::uint64_t userspace_us, std::uint64_t fin_us, std::vector<std::string>& vues,
            std::vector<MaillonChaine>& chaine) {
  vues.push_back(unite);
  if (niveau >= PROFONDEUR_CHAINE_MAX) return;
  std::uint64_t plus_tard = 0;
  std::vector<std::pair<std::string, TempsUnite>> candidats;
  for (const auto& dependance : source.apres(unite)) {
    const auto t = source.temps(dependance);
    if (!dans_la_plage(t, fin_us)) continue;
    plus_tard = std::max(plus_tard, t->active_us);
    candidats.emplace_back(dependance, *t);
  }
  if (plus_tard == 0) return;
  // Only the units that became active last held this one up; ties are all shown,
  // the most recent first, as systemd-analyze does without --fuzz.
  std::stable_sort(candidats.begin(), candidats.end(), [](const auto& a, const auto& b) {
    return a.second.active_us > b.second.active_us;
  });
  for (const auto& [nom, t] : candidats) {
    if (t.active_us != plus_tard || chaine.size() >= MAILLONS_MAX) continue;
    const std::uint64_t duree = t.active_us >= t.activation_us && t.activation_us > 0
                                    ? t.active_us - t.activation_us
                                    : 0;
    // A unit that took time is dated from its start, as systemd-analyze prints it.
    const std::uint64_t moment = duree > 0 ? t.activation_us : t.active_us;
    chaine.push_back({nom, niveau, moment >= userspace_us ? moment - userspace_us : 0, duree});
    if (std::find(vues.begin(), vues.end(), nom) != vues.end()) continue;
    suivre(nom, niveau + 1, source, userspace_us, fin_us, vues, chaine);
  }
}

// Exact names first, then the families told by their beginning or their end.
struct Explication {
  std::string_view motif;
  enum { exact, debut, fin } forme;
  const char* cle;
};

constexpr Explication EXPLICATIONS[] = {
    {"NetworkManager-wait-online.service", Explication::exact, "R13.unite.attente_reseau_nm"},
    {"systemd-networkd-wait-online.service", Explication::exact, "R13.unite.attente_reseau"},
    {"ifupdown-wait-online.service", Explication::exact, "R13.unite.attente_reseau"},
    {"networking.service", Explication::exact, "R13.unite.networking"},
    {"NetworkManager.service", Explication::exact, "R13.unite.networkmanager"},
    {"plymouth-quit-wait.service", Explication::exact, "R13.unite.plymouth"},
    {"plymouth-start.service", Explication::exact, "R13.unite.plymouth"},
    {"apt-daily.service", Explication::exact, "R13.unite.apt"},
    {"apt-daily-upgrade.service", Explication::exact, "R13.unite.apt"},
    {"packagekit.service", Explication::exact, "R13.unite.apt"},
    {"fstrim.service", Explication::exact, "R13.unite.fstrim"},
    {"systemd-fsck-root.service", Explication::exact, "R13.unite.fsck"},
    {"systemd-fsck@", Explication::debut, "R13.unite.fsck"},
    {"snapd.seeded.service", Explication::exact, "R13.unite.snapd"},
    {"snapd.service", Explication::exact, "R13.unite.snapd"},
    {"docker.service", Explication::exact, "R13.unite.docker"},
    {"containerd.service", Explication::exact, "R13.unite.docker"},
    {"systemd-udev-settle.service", Explication::exact, "R13.unite.udev_settle"},
    {"systemd-journal-flush.service", Explication::exact, "R13.unite.journal"},
    {"man-db.service", Explication::exact, "R13.unite.man_db"},
    {"gdm.service", Explication::exact, "R13.unite.connexion"},
    {"gdm3.service", Explication::exact, "R13.unite.connexion"},
    {"sddm.service", Explication::exact, "R13.unite.connexion"},
    {"lightdm.service", Explication::exact, "R13.unite.connexion"},
    {"display-manager.service", Explication::exact, "R13.unite.connexion"},
    {"cryptsetup.target", Explication::exact, "R13.unite.chiffrement"},
    {"systemd-cryptsetup@", Explication::debut, "R13.unite.chiffrement"},
    {"-wait-online.service", Explication::fin, "R13.unite.attente_reseau"},
    {".device", Explication::fin, "R13.unite.peripherique"},
    {".mount", Explication::fin, "R13.unite.montage"},
};

std::string liste_causes(const ReleveDemarrage& releve, const DureesDemarrage& d) {
  struct Cause {
    double s;
    std::string texte;
  };
  std::vector<Cause> causes;
  if (d.micrologiciel_s >= SEUIL_MICROLOGICIEL_NOMME_S)
    causes.push_back({d.micrologiciel_s,
                      T("R13.cause.micrologiciel", {arrondir(d.micrologiciel_s, 1)})});
  std::vector<std::string> nommees;
  for (const auto& m : releve.chaine) {
    const double s = secondes_de_us(m.duree_us);
    if (s < SEUIL_UNITE_NOMMEE_S) continue;
    if (std::find(nommees.begin(), nommees.end(), m.unite) != nommees.end()) continue;
    nommees.push_back(m.unite);
    causes.push_back({s, T("R13.cause.unite", {m.unite, arrondir(s, 1), explication_unite(m.unite)})});
  }
  std::stable_sort(causes.begin(), causes.end(),
                   [](const Cause& a, const Cause& b) { return a.s > b.s; });
  if (causes.size() > NB_CAUSES_MAX) causes.resize(NB_CAUSES_MAX);
  std::string texte;
  for (const auto& c : causes) {
    if (!texte.empty()) texte += " ; ";
    texte += c.texte;
  }
  return texte;
}

std::string technique(const ReleveDemarrage& releve) {
  std::string texte;
  auto etape = [&](const char* nom, std::uint64_t us) {
    if (us == 0) return;
    if (!texte.empty()) texte += " + ";
    texte += std::string(nom) + " " + Valeur(arrondir(secondes_de_us(us), 1)).texte() + " s";
  };
  if (releve.firmware_us > 0) etape("firmware", releve.firmware_us - std::min(releve.loader_us, releve.firmware_us));
  etape("loader", releve.loader_us);
  etape("noyau", releve.initrd_us > 0 ? releve.initrd_us : releve.userspace_us);
  if (releve.initrd_us > 0 && releve.userspace_us >= releve.initrd_us)
    etape("initrd", releve.userspace_us - releve.initrd_us);
  if (releve.fin_us >= releve.userspace_us) etape("espace utilisateur", releve.fin_us - releve.userspace_us);
  if (releve.graphique_us && *releve.graphique_us >= releve.userspace_us)
    texte += " ; graphical.target a " +
             Valeur(arrondir(secondes_de_us(*releve.graphique_us - releve.userspace_us), 1)).texte() + " s";
  std::string chaine;
  for (const auto& m : releve.chaine) {
    if (m.duree_us == 0) continue;
    if (!chaine.empty()) chaine += ", ";
    chaine += m.unite + " @" + Valeur(arrondir(secondes_de_us(m.depuis_us), 1)).texte() + "s +" +
              Valeur(arrondir(secondes_de_us(m.duree_us), 1)).texte() + "s";
  }
  if (!chaine.empty()) texte += " ; chaine : " + chaine;
  return texte;
}

long long entier(double s) { return static_cast<long long>(arrondir(s, 0)); }

}  // namespace

DureesDemarrage durees(const ReleveDemarrage& r) {
  DureesDemarrage d;
  // The firmware's timestamp already holds the loader's time.
  d.micrologiciel_s = secondes_de_us(std::max(r.firmware_us, r.loader_us));
  d.total_s = d.micrologiciel_s + secondes_de_us(r.fin_us);
  if (r.graphique_us) d.avant_connexion_s = d.micrologiciel_s + secondes_de_us(*r.graphique_us);
  return d;
}

std::vector<MaillonChaine> chaine_critique(const std::string& cible, const SourceUnites& source,
                                           std::uint64_t userspace_us, std::uint64_t fin_us) {
  std::vector<MaillonChaine> chaine;
  std::vector<std::string> vues;
  if (!source.temps || !source.apres) return chaine;
  suivre(cible, 0, source, userspace_us, fin_us, vues, chaine);
  return chaine;
}

std::string explication_unite(const std::string& unite) {
  const std::string_view nom(unite);
  for (const auto& e : EXPLICATIONS) {
    const bool trouve = e.forme == Explication::exact  ? nom == e.motif
                        : e.forme == Explication::debut ? commence_par(nom, e.motif)
                                                        : std::string_view(nom).ends_with(e.motif);
    if (trouve) return T(e.cle);
  }
  return T("R13.unite.autre", {unite});
}

std::vector<Constat> regle_duree_demarrage(const ReleveDemarrage& releve) {
  if (releve.raison != RaisonSansDemarrage::aucune) return {};
  const DureesDemarrage d = durees(releve);
  // The login screen is what the person waits for; a machine without one is
  // judged on its whole start.
  const double attendu = d.avant_connexion_s.value_or(d.total_s);
  if (attendu < SEUIL_DEMARRAGE_LENT_S) return {};
  const int gravite = attendu >= SEUIL_DEMARRAGE_TRES_LENT_S ? 3 : 2;
  const std::string causes = liste_causes(releve, d);
  Constat c;
  c.gravite = gravite;
  c.regle = "R13-demarrage-lent";
  c.titre = T("R13.titre");
  c.explication = T(d.avant_connexion_s ? "R13.explication" : "R13.explication_sans_ecran",
                    {entier(attendu)}) +
                  (causes.empty() ? std::string() : T("R13.explication.causes", {causes}));
  c.action = T("R13.action");
  c.technique = technique(releve);
  return {c};
}

std::pair<std::string, std::string> ligne_duree_demarrage(const ReleveDemarrage& releve,
                                                          const std::vector<Constat>& constats) {
  switch (releve.raison) {
    case RaisonSansDemarrage::sans_systemd:
      return {"NON EVALUE", T("bilan.duree_demarrage.sans_systemd")};
    case RaisonSansDemarrage::sans_bus:
      return {"NON EVALUE", T("bilan.duree_demarrage.sans_bus")};
    case RaisonSansDemarrage::en_cours:
      return {"NON EVALUE", T("bilan.duree_demarrage.en_cours")};
    case RaisonSansDemarrage::aucune: break;
  }
  const DureesDemarrage d = durees(releve);
  std::string mesure;
  if (!d.avant_connexion_s)
    mesure = T("bilan.duree_demarrage.sans_ecran", {entier(d.total_s)});
  else if (entier(d.total_s) == entier(*d.avant_connexion_s))
    mesure = T("bilan.duree_demarrage.jusqu_ecran", {entier(d.total_s)});
  else
    mesure = T("bilan.duree_demarrage.mesure", {entier(d.total_s), entier(*d.avant_connexion_s)});
  if (releve.session_us)
    mesure += T("bilan.duree_demarrage.session", {arrondir(secondes_de_us(*releve.session_us), 1)});
  return {etat_pour({"R13-"}, constats), mesure};
}

}  // namespace sorvane::moteur
