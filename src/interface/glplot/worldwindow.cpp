#include "interface/glplot/worldwindow.h"

#include "interface/layer/uilayer.h"
#include "interface/layer/uilayertyperegistry.h"

#include <QMutexLocker>

WorldWindow::WorldWindow(OpenGLCLManager *manager) : m_OpenGLCLManager(manager)
{
    m_OpenGLCLManager->AddListener(this);
    RegisterLayerTypes();
}

WorldWindow::~WorldWindow()
{
    qDeleteAll(m_UILayerList);
    delete m_LayerRegistry;
}

void WorldWindow::SetModel(KRZModel *model) { m_Model = model; }

// There are no layers yet, so a frame draws nothing.
void WorldWindow::Draw() {}

void WorldWindow::SignalClose() { m_OpenGLCLManager->SetWindowShouldClose(); }

int WorldWindow::AddUILayer(UILayer *ML, bool emitsignal)
{
    {
        QMutexLocker lock(&m_UILayerMutex);
        const auto inUse = [this](int id) {
            for (const UILayer *l : m_UILayerList) {
                if (l->GetID() == id) {
                    return true;
                }
            }
            return false;
        };
        int id = 1;
        while (inUse(id)) {
            id++;
        }
        ML->SetID(id);
        m_UILayerList.append(ML);
    }
    if (emitsignal) {
        emit OnMapsChanged();
    }
    return 0;
}

// Input has nobody to go to until there are layers.
void WorldWindow::OnMouseScroll(double, double) {}
void WorldWindow::OnMouseMove(double, double) {}
void WorldWindow::OnMouseInOut(bool) {}
void WorldWindow::OnMouseKey(int, int, int) {}
void WorldWindow::OnFrameBufferSize(int, int) {}
void WorldWindow::OnKey(int, int, int) {}
