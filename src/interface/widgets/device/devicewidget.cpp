/*
 * Lists the compute devices OpenCL reports and lets the user choose one. The combo box, the stored
 * setting and the description are tied together by the entry text alone. The constructor goes
 * through the platforms once to fill the combo box and pick the starting entry, while SetInfoText
 * asks OpenCL afresh each time it describes one. Changing the selection only changes the
 * description; Apply stores the entry and then has the manager restart.
 */
#include "interface/widgets/device/devicewidget.h"

#include <iostream>
#include <vector>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "common/glclutil/openclutil.h"
#include "interface/settings/generalsettingsmanager.h"
#include "openglcl/openglclmanager.h"

namespace {

// Holds the entry text rather than an index, so the choice still matches when devices are listed
// in another order.
const QString PREFERRED_DEVICE_SETTING = QStringLiteral("PreferredGPUDevice");
// What the ICD loader reports when it finds no platform (CL_PLATFORM_NOT_FOUND_KHR).
const cl_int NO_PLATFORM_FOUND = -1001;

// Every platform, in the loader's order; an empty answer is a failure like the loader's own.
std::vector<cl::Platform> Platforms()
{
    std::vector<cl::Platform> platforms;
    cl::Platform::get(&platforms);
    if (platforms.empty()) {
        throw cl::Error(NO_PLATFORM_FOUND, "clGetPlatformIDs");
    }
    return platforms;
}

// The constructor compares this text with the stored setting, and SetInfoText with the combo box.
// After a change of format, settings stored earlier match no entry and the first device is
// selected instead.
QString EntryText(const QString &platformName, const cl::Device &d)
{
    return platformName + "  " + CLInfoText(d.getInfo<CL_DEVICE_NAME>());
}

void LogListingFailure(const cl::Error &e)
{
    AddMessage(CLErrorText(e), 0);
    AddMessage("Error during search for OpenCL platform", 0);
}

// Each property is queried from the device here, so a failing query leaves as cl::Error through
// SetInfoText.
QString DeviceRows(const QString &platformName, const cl::Device &d)
{
    QString rows;
    rows += "Platform Name : " + platformName + "\n";
    rows += "Device Name : " + CLInfoText(d.getInfo<CL_DEVICE_NAME>()) + "\n";
    rows += "Device Type : " + CLDeviceTypeText(d.getInfo<CL_DEVICE_TYPE>()) + "\n";
    rows += "Compute Units : " + QString::number(d.getInfo<CL_DEVICE_MAX_COMPUTE_UNITS>()) + "\n";
    rows += "Compute Clock : " + QString::number(d.getInfo<CL_DEVICE_MAX_CLOCK_FREQUENCY>()) + "\n";
    // Shifting by 20 bits turns bytes into units of 1048576: 8589934592 becomes 8192 MB.
    rows += "Compute Mem : " + QString::number(d.getInfo<CL_DEVICE_GLOBAL_MEM_SIZE>() >> 20) + " MB\n";
    rows += "OpenCL Version : " + CLInfoText(d.getInfo<CL_DEVICE_VERSION>()) + "\n";
    rows += "OpenCL C Version : " + CLInfoText(d.getInfo<CL_DEVICE_OPENCL_C_VERSION>()) + "\n";
    rows += "Map Max Width : " + QString::number(d.getInfo<CL_DEVICE_IMAGE2D_MAX_WIDTH>()) + "\n";
    rows += "Map Max Height : " + QString::number(d.getInfo<CL_DEVICE_IMAGE2D_MAX_HEIGHT>()) + "\n";
    return rows;
}

} // namespace

DeviceWidget::DeviceWidget(OpenGLCLManager *manager) : QDialog(nullptr), m_OpenGLCLManager(manager)
{
    const QString preferred =
        CGSManager != nullptr ? CGSManager->GetSetting(PREFERRED_DEVICE_SETTING) : QString();

    m_MainWidget = new QGroupBox(QStringLiteral("Compute Device Selection"));
    m_MainLayout = new QVBoxLayout();
    m_MainWidget->setLayout(m_MainLayout);
    m_MainWidget->setMinimumSize(600, 400);
    auto *scroll = new QScrollArea();
    scroll->setWidget(m_MainWidget);
    auto *layout = new QVBoxLayout();
    layout->addWidget(scroll);
    setLayout(layout);
    m_DeviceCB = new QComboBox();
    m_DeviceInfoText = new QLabel();
    m_DeviceInfoText->setTextFormat(Qt::PlainText);

    // An index into the combo box and into m_Platforms and m_Devices alike; the loop adds to all
    // three together to keep them in step.
    int selected = 0;
    try {
        for (const cl::Platform &p : Platforms()) {
            const QString platformName = CLInfoText(p.getInfo<CL_PLATFORM_NAME>());
            for (const cl::Device &d : CLDevicesOfType(p, CL_DEVICE_TYPE_ALL)) {
                const QString entry = EntryText(platformName, d);
                m_Platforms.append(p);
                m_Devices.append(d);
                m_DeviceCB->addItem(entry);
                // Of equal entries the later is selected.
                if (m_Devices.size() == 1 || entry == preferred) {
                    // The first device is taken at once, so that something is selected even if the
                    // preferred one is gone. With entries A and B and B preferred, selected goes
                    // from 0 to 1.
                    selected = m_Devices.size() - 1;
                    // Lists the platforms again; being inside the try, a failure here ends the
                    // construction like one in the loop itself.
                    SetInfoText(entry);
                }
            }
        }
    } catch (const cl::Error &e) {
        LogListingFailure(e);
        // The widgets not yet in a layout are not children of the dialog.
        delete m_DeviceCB;
        delete m_DeviceInfoText;
        // The QDialog base is still destroyed on this way out, and takes the scroll area and
        // m_MainWidget with it.
        throw 1;
    }

    // Before the connection, so that construction calls no slot.
    m_DeviceCB->setCurrentIndex(selected);
    m_MainLayout->addWidget(m_DeviceCB);
    connect(m_DeviceCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DeviceWidget::OnIndexChanged);

    m_DeviceInfoBox = new QGroupBox(QStringLiteral("Device Info"));
    m_DeviceInfoLayout = new QVBoxLayout();
    m_DeviceInfoBox->setLayout(m_DeviceInfoLayout);
    m_MainLayout->addWidget(m_DeviceInfoBox);
    m_DeviceInfoLayout->addWidget(m_DeviceInfoText);

    m_ApplyButton = new QToolButton();
    m_ApplyButton->setText(QStringLiteral("Apply and Restart Application!"));
    connect(m_ApplyButton, &QToolButton::clicked, this, &DeviceWidget::OnApplyClicked);
    m_MainLayout->addWidget(m_ApplyButton);
}

void DeviceWidget::SetInfoText(QString text)
{
    // Cleared before the listing, so that an exception on the way does not leave the previous
    // device's description standing.
    m_DeviceInfoText->clear();
    QString info;
    for (const cl::Platform &p : Platforms()) {
        const QString platformName = CLInfoText(p.getInfo<CL_PLATFORM_NAME>());
        for (const cl::Device &d : CLDevicesOfType(p, CL_DEVICE_TYPE_ALL)) {
            if (EntryText(platformName, d) == text) {
                info += DeviceRows(platformName, d);
                // Ends the search in this platform only. If two platforms give the same entry
                // text, the rows of both are shown, one block after the other.
                break;
            }
        }
    }
    m_DeviceInfoText->setText(info);
}

void DeviceWidget::OnIndexChanged(int)
{
    const QString entry = m_DeviceCB->currentText();
    std::cout << "selected device " << entry.toStdString() << std::endl;
    try {
        SetInfoText(entry);
    } catch (const cl::Error &e) {
        // Nothing escapes a slot: the failure is logged and the description stays empty.
        LogListingFailure(e);
        m_DeviceInfoText->clear();
    }
}

void DeviceWidget::OnApplyClicked(bool)
{
    // SetSetting rewrites the settings file; a failed write is logged there, and the
    // choice still reaches the next pass through the store.
    if (CGSManager != nullptr) {
        CGSManager->SetSetting(PREFERRED_DEVICE_SETTING, m_DeviceCB->currentText());
    }
    // Comes after the setting is stored, so that the restart finds the new choice. Without a
    // manager the choice is stored and nothing else happens.
    if (m_OpenGLCLManager != nullptr) {
        m_OpenGLCLManager->Restart();
    }
}
