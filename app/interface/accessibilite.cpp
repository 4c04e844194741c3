#include "interface/accessibilite.h"

#include "bridge/i18n.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace sorvane {

namespace {

constexpr const char* PROPRIETE_ROLE = "roleAccessible";

// Presses anywhere on the widget, its labels included (they ignore presses,
// which then reach it), and the keys that push a button run the action.
class Activation : public QObject {
 public:
  Activation(QWidget* cible, std::function<void()> action) : QObject(cible), action_(std::move(action)) {
    cible->installEventFilter(this);
  }

  void activer() const {
    if (action_) action_();
  }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override {
    if (evenement->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton) {
      activer();
    } else if (evenement->type() == QEvent::KeyPress) {
      const auto* touche = static_cast<QKeyEvent*>(evenement);
      const int code = touche->key();
      if ((code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Space) &&
          touche->modifiers() == Qt::NoModifier) {
        // A key held down acts once.
        if (!touche->isAutoRepeat()) activer();
        return true;
      }
    }
    return QObject::eventFilter(objet, evenement);
  }

 private:
  std::function<void()> action_;
};

// The widget's activation, if it has one. Activation has no meta-object of its
// own, so findChild<Activation*> would take any child for one (its layout, made
// first): the language's own cast tells them apart.
const Activation* _activation(const QWidget* widget) {
  for (const QObject* enfant : widget->children())
    if (const auto* activation = dynamic_cast<const Activation*>(enfant)) return activation;
  return nullptr;
}

// Qt's interface for any widget, with the role it was given and the press of a
// button: a screen reader can then act on the widget as it says it can.
class InterfaceRole : public QAccessibleWidget {
 public:
  InterfaceRole(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  // A button keeps its text as its name, as Qt's own interface gives it.
  QString text(QAccessible::Text quoi) const override {
    QString texte = QAccessibleWidget::text(quoi);
    if (quoi == QAccessible::Name && texte.isEmpty())
      if (const auto* bouton = qobject_cast<const QAbstractButton*>(widget())) texte = bouton->text();
    return texte;
  }

  QStringList actionNames() const override {
    QStringList noms = QAccessibleWidget::actionNames();
    if (activable()) noms.prepend(pressAction());
    return noms;
  }

  void doAction(const QString& nom) override {
    if (nom != pressAction() || !widget()->isEnabled()) return QAccessibleWidget::doAction(nom);
    // The press runs from the event loop, after the bus has had its answer, as
    // Qt's own buttons do: run here, a dialog it opens would hold the answer
    // until it closed, and whatever it destroys (a card, a window, this
    // interface) would be gone under the bus's feet once the call returns.
    QWidget* cible = widget();
    QTimer::singleShot(0, cible, [cible] {
      if (!cible->isEnabled()) return;
      if (auto* bouton = qobject_cast<QAbstractButton*>(cible)) bouton->click();
      else if (const Activation* activation = _activation(cible))
        activation->activer();
    });
  }

 private:
  bool activable() const {
    return qobject_cast<QAbstractButton*>(widget()) || _activation(widget());
  }
};

QAccessibleInterface* _fabrique(const QString&, QObject* objet) {
  if (!objet || !objet->isWidgetType()) return nullptr;
  const QVariant role = objet->property(PROPRIETE_ROLE);
  if (!role.isValid()) return nullptr;
  return new InterfaceRole(static_cast<QWidget*>(objet), static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void rendre_activable(QWidget* widget, std::function<void()> action) {
  // The keyboard's alone: a click leaves no ring behind it.
  widget->setFocusPolicy(Qt::TabFocus);
  new Activation(widget, std::move(action));
}

void cliquer_par_entree(QPushButton* bouton) { bouton->setAutoDefault(true); }

void definir_role(QWidget* widget, QAccessible::Role role) {
  // Installed once, on the interface thread, before the first widget needs it.
  static const bool installee = [] {
    QAccessible::installFactory(_fabrique);
    return true;
  }();
  (void)installee;
  widget->setProperty(PROPRIETE_ROLE, static_cast<int>(role));
  // Setting a text may already have made Qt's interface for the widget, kept
  // for its life: that one goes, and the next question gets the role.
  QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
  if (interface && interface->role() != role) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
}

QString nom_etat(const QString& etat) {
  if (etat == u"OK") return t("lecteur.etat.ok");
  if (etat == u"ALERTE") return t("lecteur.etat.alerte");
  if (etat == u"INFO") return t("lecteur.etat.info");
  if (etat == u"SANS OBJET") return t("lecteur.etat.sans_objet");
  return t("lecteur.etat.non_evalue");
}

std::vector<QWidget*> arrets_clavier(QWidget* racine) {
  std::vector<QWidget*> arrets;
  if (!racine) return arrets;
  if (racine->focusPolicy() & Qt::TabFocus) arrets.push_back(racine);
  for (QWidget* enfant : racine->findChildren<QWidget*>())
    if (enfant->focusPolicy() & Qt::TabFocus) arrets.push_back(enfant);
  return arrets;
}

void ordonner_tabulation(const std::vector<QWidget*>& widgets) {
  for (std::size_t i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

}  // namespace sorvane
