#include "interface/glplot/worldwindow.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

WorldWindow::WorldWindow(OpenGLCLManager *manager) : m_OpenGLCLManager(manager)
{
    m_OpenGLCLManager->AddListener(this);
}

void WorldWindow::SetModel(KRZModel *model) { m_Model = model; }

// There are no layers yet, so a frame draws nothing.
void WorldWindow::Draw() {}

void WorldWindow::SignalClose() { glfwSetWindowShouldClose(m_OpenGLCLManager->window, 1); }

// Input has nobody to go to until there are layers.
void WorldWindow::OnMouseScroll(double, double) {}
void WorldWindow::OnMouseMove(double, double) {}
void WorldWindow::OnMouseInOut(bool) {}
void WorldWindow::OnMouseKey(int, int, int) {}
void WorldWindow::OnFrameBufferSize(int, int) {}
void WorldWindow::OnKey(int, int, int) {}
