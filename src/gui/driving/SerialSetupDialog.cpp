/*
 * Builds a modal dialog from the port's current settings, waits for the user and writes the
 * choices back only on OK. The lists of baud rate, data bits, stop bits and parity carry their
 * value as item data, which is read back on acceptance; the port name is read as text and the flow
 * control by its index.
 */
#include "gui/driving/SerialSetupDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>

#include <algorithm>

#include "devices/QtSerialPort.h"

namespace evo {

bool showSerialSetupDialog(QWidget* parent, QtSerialPort& port) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QCoreApplication::translate("evo::SerialSetupDialog", "Setup"));
    auto* form = new QFormLayout(&dialog);
    const SerialSettings s = port.settings();

    auto* name = new QComboBox(&dialog);
    // Editable, so that a port in neither the fixed names nor the detected ones can be typed, and
    // the current name is shown even when it is not listed.
    name->setEditable(true);
    name->addItems({QStringLiteral("COM1"), QStringLiteral("COM2")});
    for (const std::string& location : availableSerialPorts()) {
        name->addItem(QString::fromStdString(location));
    }
    name->setCurrentText(QString::fromStdString(port.portName()));
    form->addRow(QCoreApplication::translate("evo::SerialSetupDialog", "Port"), name);

    auto* baud = new QComboBox(&dialog);
    for (int b : {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200}) {
        baud->addItem(QString::number(b), b);
    }
    // findData gives -1 for a rate that is not listed, which would leave nothing selected; max
    // turns that into index 0, here 110. Data bits and parity follow the same rule.
    baud->setCurrentIndex(std::max(0, baud->findData(s.baudRate)));
    form->addRow(QCoreApplication::translate("evo::SerialSetupDialog", "Baud rate"), baud);

    auto* bits = new QComboBox(&dialog);
    for (int b : {5, 6, 7, 8}) {
        bits->addItem(QString::number(b), b);
    }
    bits->setCurrentIndex(std::max(0, bits->findData(s.dataBits)));
    form->addRow(QCoreApplication::translate("evo::SerialSetupDialog", "Data bits"), bits);

    auto* stop = new QComboBox(&dialog);
    stop->addItem(QStringLiteral("1"), 1);
    stop->addItem(QStringLiteral("2"), 2);
    stop->setCurrentIndex(s.stopBits == 2 ? 1 : 0);
    form->addRow(QCoreApplication::translate("evo::SerialSetupDialog", "Stop bits"), stop);

    auto* parity = new QComboBox(&dialog);
    // The code is stored as a QChar and looked up as one below, so that the two values compare as
    // the same type.
    for (const auto& [code, text] : serialParityNames()) {
        parity->addItem(QCoreApplication::translate("evo::SerialSetupDialog", text.c_str()),
                        QChar(code));
    }
    parity->setCurrentIndex(std::max(0, parity->findData(QChar(s.parity))));
    form->addRow(QCoreApplication::translate("evo::SerialSetupDialog", "Parity"), parity);

    auto* flow = new QComboBox(&dialog);
    flow->addItems({QCoreApplication::translate("evo::SerialSetupDialog", "None"),
                    QCoreApplication::translate("evo::SerialSetupDialog", "Hardware (RTS/CTS)"),
                    QCoreApplication::translate("evo::SerialSetupDialog", "Software (XON/XOFF)")});
    // The order of the items matters: 0 is none, 1 hardware, 2 software, and the same numbers are
    // read back after OK. If both flags are set, hardware is shown.
    flow->setCurrentIndex(s.hardwareFlow ? 1 : (s.softwareFlow ? 2 : 0));
    form->addRow(QCoreApplication::translate("evo::SerialSetupDialog", "Flow control"), flow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);

    // Cancel and closing the window both end here, before the port is touched.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    SerialSettings changed;
    changed.baudRate = baud->currentData().toInt();
    changed.dataBits = bits->currentData().toInt();
    changed.stopBits = stop->currentData().toInt();
    changed.parity = static_cast<char>(parity->currentData().toChar().toLatin1());
    // One index sets both flags, so at most one of them is true.
    changed.hardwareFlow = flow->currentIndex() == 1;
    changed.softwareFlow = flow->currentIndex() == 2;
    port.setSettings(changed);
    port.setPortName(name->currentText().toStdString());
    return true;
}

} // namespace evo
