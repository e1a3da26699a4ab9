#pragma once

#include <QWidget>

namespace app::frame {
class PageHeader;
class PageScrollBody;
} // namespace app::frame

namespace app::catalogue {

class CreatorPageController;
class UploadDetailsSection;
class UploadDropZone;
class UploadQueueBar;

// Page 4 of the shell, for creators: the header, then the drop zone, the details of every queued file and the
// queue bar in one scrolling column. The page owns its upload queue; a send run goes on while other pages are
// shown, and ends quietly when the page goes.
class CreatorPanelPage : public QWidget {
    Q_OBJECT
public:
    explicit CreatorPanelPage(QWidget* parent = nullptr);
    ~CreatorPanelPage() override;

    [[nodiscard]] CreatorPageController& controller() const { return *m_controller; }
    [[nodiscard]] frame::PageHeader* header() const { return m_header; }
    [[nodiscard]] frame::PageScrollBody* body() const { return m_body; }
    [[nodiscard]] UploadDropZone* dropZone() const { return m_zone; }
    [[nodiscard]] UploadDetailsSection* detailsSection() const { return m_details; }
    [[nodiscard]] UploadQueueBar* queueBar() const { return m_bar; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    CreatorPageController* m_controller = nullptr;
    frame::PageHeader* m_header = nullptr;
    frame::PageScrollBody* m_body = nullptr;
    UploadDropZone* m_zone = nullptr;
    UploadDetailsSection* m_details = nullptr;
    UploadQueueBar* m_bar = nullptr;
};

} // namespace app::catalogue
