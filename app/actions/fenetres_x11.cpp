#include "actions/fenetres.h"

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

namespace sorvane {

namespace {

using Horloge = std::chrono::steady_clock;

// One request whose reply is awaited. xcb's own wait has no time limit, and a
// display held by another client (a server grab) would hold the window with
// it: replies are polled for until a deadline, whoever reads the socket (Qt's
// reader thread, or this poll itself on a connection of its own).
struct Demande {
  unsigned int sequence = 0;
  void* reponse = nullptr;
  xcb_generic_error_t* erreur = nullptr;
  bool arrivee = false;
};

class Lot {
 public:
  explicit Lot(xcb_connection_t* c) : c_(c) {}
  Lot(const Lot&) = delete;
  Lot& operator=(const Lot&) = delete;
  ~Lot() {
    for (Demande& d : demandes_) {
      if (!d.arrivee) xcb_discard_reply(c_, d.sequence);
      std::free(d.reponse);
      std::free(d.erreur);
    }
  }

  std::size_t ajouter(unsigned int sequence) {
    demandes_.push_back({sequence});
    return demandes_.size() - 1;
  }

  // Every reply arrived before `limite`; false on a closed connection or time out.
  bool recueillir(Horloge::time_point limite) {
    xcb_flush(c_);
    auto pause = std::chrono::microseconds(50);
    // Replies come in the order of the requests.
    for (std::size_t i = 0; i < demandes_.size();) {
      if (xcb_connection_has_error(c_)) return false;
      Demande& d = demandes_[i];
      if (xcb_poll_for_reply(c_, d.sequence, &d.reponse, &d.erreur)) {
        d.arrivee = true;
        ++i;
        continue;
      }
      if (Horloge::now() >= limite) return false;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(1000));
    }
    return true;
  }

  // The reply, or nothing when the request failed (a window destroyed meanwhile).
  template <class Reponse>
  const Reponse* reponse(std::size_t i) const {
    return static_cast<const Reponse*>(demandes_[i].reponse);
  }

 private:
  xcb_connection_t* c_;
  std::vector<Demande> demandes_;
};

std::optional<xcb_window_t> _fenetre_de(const xcb_get_property_reply_t* r) {
  if (r == nullptr || r->type != XCB_ATOM_WINDOW || r->format != 32 || xcb_get_property_value_length(r) < 4)
    return std::nullopt;
  xcb_window_t w = 0;
  std::memcpy(&w, xcb_get_property_value(r), sizeof w);
  return w;
}

std::optional<qint64> _pid_de(const xcb_get_property_reply_t* r) {
  if (r == nullptr || r->type != XCB_ATOM_CARDINAL || r->format != 32 || xcb_get_property_value_length(r) < 4)
    return std::nullopt;
  std::uint32_t pid = 0;
  std::memcpy(&pid, xcb_get_property_value(r), sizeof pid);
  if (pid == 0) return std::nullopt;
  return static_cast<qint64>(pid);
}

// The process of the client that owns a window, as the server knows it from
// its connection.
std::optional<qint64> _pid_du_client(const xcb_res_query_client_ids_reply_t* r) {
  if (r == nullptr) return std::nullopt;
  for (auto it = xcb_res_query_client_ids_ids_iterator(r); it.rem > 0; xcb_res_client_id_value_next(&it)) {
    if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) ||
        xcb_res_client_id_value_value_length(it.data) < 1)
      continue;
    const std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
    if (pid == 0 || pid > 0x7FFFFFFFu) return std::nullopt;
    return static_cast<qint64>(pid);
  }
  return std::nullopt;
}

unsigned int _propriete(xcb_connection_t* c, xcb_window_t fenetre, xcb_atom_t nom, xcb_atom_t type,
                        std::uint32_t longueur) {
  return xcb_get_property(c, 0, fenetre, nom, type, 0, longueur).sequence;
}

}  // namespace

std::optional<ReleveFenetres> relever_fenetres_x11(xcb_connection_t* c, std::chrono::milliseconds delai,
                                                   std::size_t max) {
  if (c == nullptr || xcb_connection_has_error(c)) return std::nullopt;
  const Horloge::time_point limite = Horloge::now() + delai;

  // Only atoms the display already knows: asking must not create any.
  const char* const NOMS[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST", "_NET_WM_PID", "WM_STATE"};
  xcb_atom_t atomes[4] = {};
  // xcb looks an extension up with a wait of its own: asked beforehand, and
  // then once more by a request of this batch, whose answer comes after it.
  xcb_prefetch_extension_data(c, &xcb_res_id);
  bool ressources = false;
  {
    Lot lot(c);
    for (const char* nom : NOMS)
      lot.ajouter(xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(nom)), nom).sequence);
    const char EXTENSION[] = "X-Resource";
    lot.ajouter(xcb_query_extension(c, sizeof EXTENSION - 1, EXTENSION).sequence);
    if (!lot.recueillir(limite)) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i)
      if (const auto* r = lot.reponse<xcb_intern_atom_reply_t>(i)) atomes[i] = r->atom;
    const auto* extension = lot.reponse<xcb_query_extension_reply_t>(4);
    ressources = extension != nullptr && extension->present;
  }
  // The clients' processes came with version 1.2.
  if (ressources) {
    Lot lot(c);
    lot.ajouter(xcb_res_query_version(c, 1, 2).sequence);
    if (!lot.recueillir(limite)) return std::nullopt;
    const auto* version = lot.reponse<xcb_res_query_version_reply_t>(0);
    ressources = version != nullptr &&
                 (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
  }
  const xcb_atom_t VERIFICATION = atomes[0], LISTE = atomes[1], PID = atomes[2], ETAT_WM = atomes[3];
  // No program has named its process on this display: no window can be told
  // to belong to any.
  if (PID == XCB_ATOM_NONE) return ReleveFenetres{};

  std::vector<xcb_window_t> racines;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem > 0; xcb_screen_next(&it))
    racines.push_back(it.data->root);

  // Per screen: the window manager's check window, its list and the root's
  // children, asked together.
  Lot ecrans(c);
  for (const xcb_window_t racine : racines) {
    // Under an atom the display does not know, the answer is an error, read
    // as an absent property.
    ecrans.ajouter(_propriete(c, racine, VERIFICATION, XCB_ATOM_WINDOW, 1));
    ecrans.ajouter(_propriete(c, racine, LISTE, XCB_ATOM_WINDOW, static_cast<std::uint32_t>(max)));
    ecrans.ajouter(xcb_query_tree(c, racine).sequence);
  }
  if (!ecrans.recueillir(limite)) return std::nullopt;

  // A window manager that has gone leaves its list behind; a live one's check
  // window names itself.
  Lot verifications(c);
  std::vector<std::optional<xcb_window_t>> annoncees;
  for (std::size_t i = 0; i < racines.size(); ++i) {
    annoncees.push_back(VERIFICATION == XCB_ATOM_NONE ? std::nullopt
                                                      : _fenetre_de(ecrans.reponse<xcb_get_property_reply_t>(3 * i)));
    if (annoncees.back()) verifications.ajouter(_propriete(c, *annoncees.back(), VERIFICATION, XCB_ATOM_WINDOW, 1));
  }
  if (!verifications.recueillir(limite)) return std::nullopt;

  ReleveFenetres releve;
  bool gestionnaire = LISTE != XCB_ATOM_NONE;
  for (std::size_t i = 0, v = 0; i < racines.size() && gestionnaire; ++i) {
    if (!annoncees[i]) {
      gestionnaire = false;
      break;
    }
    const auto* liste = ecrans.reponse<xcb_get_property_reply_t>(3 * i + 1);
    gestionnaire = _fenetre_de(verifications.reponse<xcb_get_property_reply_t>(v++)) == annoncees[i] &&
                   liste != nullptr && liste->type == XCB_ATOM_WINDOW && liste->format == 32;
  }
  std::vector<xcb_window_t> fenetres;
  std::set<xcb_window_t> deja;
  const auto garder = [&](xcb_window_t w) {
    if (deja.insert(w).second) fenetres.push_back(w);
  };
  for (std::size_t i = 0; i < racines.size(); ++i) {
    if (gestionnaire) {
      const auto* liste = ecrans.reponse<xcb_get_property_reply_t>(3 * i + 1);
      if (liste->bytes_after > 0) return std::nullopt;
      const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(liste));
      for (int k = 0; k < xcb_get_property_value_length(liste) / 4; ++k) garder(ids[k]);
    } else if (const auto* arbre = ecrans.reponse<xcb_query_tree_reply_t>(3 * i + 2)) {
      const xcb_window_t* enfants = xcb_query_tree_children(arbre);
      for (int k = 0; k < xcb_query_tree_children_length(arbre); ++k) garder(enfants[k]);
    }
    if (fenetres.size() > max) return std::nullopt;
  }
  releve.source = gestionnaire ? SourceFenetres::gestionnaire : SourceFenetres::toutes;

  // Each window's process, and without a manager's list what shows whether it
  // is one the person sees.
  Lot details(c);
  const std::size_t par_fenetre = (gestionnaire ? 1 : 3) + (ressources ? 1 : 0);
  const std::size_t rang_ressources = par_fenetre - 1;
  for (const xcb_window_t w : fenetres) {
    details.ajouter(_propriete(c, w, PID, XCB_ATOM_CARDINAL, 1));
    if (!gestionnaire) {
      details.ajouter(xcb_get_window_attributes(c, w).sequence);
      details.ajouter(_propriete(c, w, ETAT_WM, XCB_GET_PROPERTY_TYPE_ANY, 0));
    }
    if (ressources) {
      const xcb_res_client_id_spec_t client{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
      details.ajouter(xcb_res_query_client_ids(c, 1, &client).sequence);
    }
  }
  if (!details.recueillir(limite)) return std::nullopt;
  for (std::size_t i = 0; i < fenetres.size(); ++i) {
    FenetreVue f;
    f.id = fenetres[i];
    const auto* pid = details.reponse<xcb_get_property_reply_t>(par_fenetre * i);
    // A window destroyed since the list was read is gone from the screen.
    if (pid == nullptr) continue;
    if (PID != XCB_ATOM_NONE) f.pid = _pid_de(pid);
    if (!gestionnaire) {
      const auto* attributs = details.reponse<xcb_get_window_attributes_reply_t>(par_fenetre * i + 1);
      if (attributs == nullptr) continue;
      f.affichee = attributs->map_state == XCB_MAP_STATE_VIEWABLE;
      f.surgissante = attributs->override_redirect != 0;
      f.entree_seule = attributs->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
      const auto* etat = details.reponse<xcb_get_property_reply_t>(par_fenetre * i + 2);
      f.etat_wm = ETAT_WM != XCB_ATOM_NONE && etat != nullptr && etat->type != XCB_ATOM_NONE;
    }
    if (ressources) f.pid_serveur = _pid_du_client(details.reponse<xcb_res_query_client_ids_reply_t>(par_fenetre * i + rang_ressources));
    releve.fenetres.push_back(f);
  }
  return releve;
}

}  // namespace sorvane
