/*
 * Maintains the window's layer list and answers lookups on it, with m_UILayerMutex guarding the
 * list. Adding, reordering and swapping change the list at once and signal afterwards, while
 * removing and replacing just mark the layer for a later frame to act on. Searches by name or ID
 * share FindFromLast. The editor is guarded by the same mutex, the focus locations by
 * m_FocusMutex.
 */
#include "interface/glplot/worldwindow.h"

#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/uilayer.h"

#include <QMutexLocker>

#include <algorithm>

// Call this with m_UILayerMutex released: a directly connected slot may call GetUILayers, which
// locks it.
void WorldWindow::EmitIf(bool emitsignal)
{
    if (emitsignal) {
        emit OnMapsChanged();
    }
}

int WorldWindow::AddUILayer(UILayer *ML, bool emitsignal)
{
    {
        QMutexLocker lock(&m_UILayerMutex);
        // Checked before ML is appended, so ML does not count itself; the view moves to a geo
        // layer when no user layer was there.
        const bool anyUser =
            std::any_of(m_UILayerList.cbegin(), m_UILayerList.cend(), [](const UILayer *l) { return l->IsUser(); });
        if (!anyUser && ML->IsGeo()) {
            LookAtLocked(static_cast<UIGeoLayer *>(ML));
        }
        const auto inUse = [this](int id) {
            return std::any_of(m_UILayerList.cbegin(), m_UILayerList.cend(),
                               [id](const UILayer *l) { return l->GetID() == id; });
        };
        // Takes the lowest free number from 1: with 1, 2 and 4 in use the new layer gets 3.
        int id = 1;
        while (inUse(id)) {
            id++;
        }
        ML->SetID(id);
        m_UILayerList.append(ML);
    }
    EmitIf(emitsignal);
    return 0;
}

// The frame that destroys the layer announces it.
void WorldWindow::RemoveUILayer(UILayer *ML, bool) { ML->SetRemove(); }

void WorldWindow::ReplaceUILayer(UILayer *ML, UILayer *ml2) { ML->SetReplace(ml2); }

void WorldWindow::SetUILayerAs(UILayer *ML, bool emitsignal)
{
    {
        QMutexLocker lock(&m_UILayerMutex);
        const int id = ML->GetID();
        // With no match FindFromLast gives null, indexOf gives -1 and the list stays as it is.
        const int i = m_UILayerList.indexOf(FindFromLast([id](const UILayer *l) { return l->GetID() == id; }));
        if (i >= 0) {
            m_UILayerList[i] = ML;
        }
    }
    EmitIf(emitsignal);
}

// newlist has to name each user layer to keep, in list order, which is the reverse of what
// GetUILayers returns; one left out drops off the list.
void WorldWindow::SetLayerOrder(QList<UILayer *> newlist, bool emitsignal)
{
    {
        QMutexLocker lock(&m_UILayerMutex);
        QList<UILayer *> ordered;
        for (UILayer *l : m_UILayerList) {
            if (!l->IsUser()) {
                ordered.append(l);
            }
        }
        ordered.append(newlist);
        m_UILayerList = ordered;
    }
    EmitIf(emitsignal);
}

QList<UILayer *> WorldWindow::GetUILayers()
{
    QMutexLocker lock(&m_UILayerMutex);
    QList<UILayer *> users;
    for (int i = m_UILayerList.size() - 1; i >= 0; i--) {
        if (m_UILayerList.at(i)->IsUser()) {
            users.append(m_UILayerList.at(i));
        }
    }
    return users;
}

int WorldWindow::GetUILayerCount()
{
    QMutexLocker lock(&m_UILayerMutex);
    return m_UILayerList.size();
}

// i counts through the full list, non-user layers included, so it is not an index into the result
// of GetUILayers.
UILayer *WorldWindow::GetUILayer(int i)
{
    QMutexLocker lock(&m_UILayerMutex);
    return i >= 0 && i < m_UILayerList.size() ? m_UILayerList.at(i) : nullptr;
}

// Does not lock, so the caller must hold m_UILayerMutex. Among several matches the one latest in
// the list wins.
UILayer *WorldWindow::FindFromLast(const std::function<bool(const UILayer *)> &matches) const
{
    for (int i = m_UILayerList.size() - 1; i >= 0; i--) {
        if (matches(m_UILayerList.at(i))) {
            return m_UILayerList.at(i);
        }
    }
    return nullptr;
}

UILayer *WorldWindow::GetUILayerFromName(QString name)
{
    QMutexLocker lock(&m_UILayerMutex);
    return FindFromLast([&name](const UILayer *l) { return l->GetName() == name; });
}

UILayer *WorldWindow::GetUILayerFromID(int id)
{
    QMutexLocker lock(&m_UILayerMutex);
    return FindFromLast([id](const UILayer *l) { return l->GetID() == id; });
}

void WorldWindow::SetFocusLayer(UILayer *l)
{
    QMutexLocker lock(&m_UILayerMutex);
    m_UIFocusLayer = l;
}

void WorldWindow::SetEditor(UILayerEditor *e)
{
    QMutexLocker lock(&m_UILayerMutex);
    // An editor stopped just before a new edit began still has to restore its layer and free its
    // GL objects, which only a frame can do.
    if (m_LayerEditor != nullptr && m_LayerEditor != e) {
        m_ReplacedEditors.append(m_LayerEditor);
    }
    m_LayerEditor = e;
}

QList<KRZVector2> WorldWindow::GetFocusLocations()
{
    QMutexLocker lock(&m_FocusMutex);
    return m_FocusLocations;
}
