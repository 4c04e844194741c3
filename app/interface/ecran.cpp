#include "interface/ecran.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace sorvane {

namespace {

QMargins _cadre_connu(const QWidget* fenetre) {
  if (fenetre->isVisible()) {
    const QRect cadre = fenetre->frameGeometry();
    const QRect interieur = fenetre->geometry();
    const QMargins connu(interieur.left() - cadre.left(), interieur.top() - cadre.top(),
                         cadre.right() - interieur.right(), cadre.bottom() - interieur.bottom());
    // Without a window manager, or before it has framed the window, nothing
    // is known yet: the probable frame keeps its room.
    if (!connu.isNull()) return connu;
  }
  return CADRE_PROBABLE;
}

// Brings the window back inside its screen each time it is shown: a dialog
// centred over a tall parent, or a window the system placed itself, may open
// half off screen.
class GardeEcran : public QObject {
 public:
  explicit GardeEcran(QWidget* fenetre) : QObject(fenetre) { fenetre->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override {
    // Once shown: a dialog takes its place over its parent in its own
    // handling of the event, after this filter, and a move made before would
    // stop it from doing so.
    if (evenement->type() == QEvent::Show && objet == parent()) {
      auto* fenetre = static_cast<QWidget*>(objet);
      QTimer::singleShot(0, fenetre, [fenetre] { ramener_dans_l_ecran(fenetre); });
    }
    return QObject::eventFilter(objet, evenement);
  }
};

}  // namespace

QMargins cadre_fenetre(const QWidget* fenetre) { return _cadre_connu(fenetre); }

QSize taille_dans(QSize voulue, const QRect& disponible, const QMargins& cadre, QSize minimum) {
  if (!disponible.isValid()) return voulue;
  const int largeur = disponible.width() - cadre.left() - cadre.right();
  const int hauteur = disponible.height() - cadre.top() - cadre.bottom();
  return {std::max({std::min(voulue.width(), largeur), minimum.width(), 1}),
          std::max({std::min(voulue.height(), hauteur), minimum.height(), 1})};
}

QPoint position_dans(const QRect& cadre_fenetre, const QRect& disponible) {
  if (!disponible.isValid()) return cadre_fenetre.topLeft();
  const int x = std::max(disponible.left(), std::min(cadre_fenetre.left(), disponible.right() + 1 - cadre_fenetre.width()));
  const int y = std::max(disponible.top(), std::min(cadre_fenetre.top(), disponible.bottom() + 1 - cadre_fenetre.height()));
  return {x, y};
}

QRect place_disponible(const QWidget* fenetre) {
  QScreen* ecran = nullptr;
  if (fenetre) {
    const QWidget* parent = fenetre->parentWidget() ? fenetre->parentWidget()->window() : nullptr;
    ecran = fenetre->isVisible() || !parent ? fenetre->screen() : parent->screen();
  }
  if (!ecran) ecran = QGuiApplication::primaryScreen();
  return ecran ? ecran->availableGeometry() : QRect();
}

void ajuster_a_l_ecran(QWidget* fenetre, QSize voulue) {
  fenetre->resize(taille_dans(voulue, place_disponible(fenetre), cadre_fenetre(fenetre), fenetre->minimumSizeHint()));
  // GardeEcran has no meta-object of its own: findChild would take any child for one.
  const auto& enfants = fenetre->children();
  if (std::none_of(enfants.begin(), enfants.end(), [](const QObject* o) { return dynamic_cast<const GardeEcran*>(o); }))
    new GardeEcran(fenetre);
}

void ramener_dans_l_ecran(QWidget* fenetre) {
  const QRect disponible = place_disponible(fenetre);
  if (!disponible.isValid()) return;
  const QMargins cadre = cadre_fenetre(fenetre);
  const QSize taille = taille_dans(fenetre->size(), disponible, cadre, fenetre->minimumSizeHint());
  if (taille != fenetre->size()) fenetre->resize(taille);
  const QRect exterieur = QRect(fenetre->pos(), taille.grownBy(cadre));
  const QPoint cible = position_dans(exterieur, disponible);
  if (cible != exterieur.topLeft()) fenetre->move(cible);
}

}  // namespace sorvane
