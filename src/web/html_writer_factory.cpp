// Creation of the dialect writer a generation run asked for.
#include "web/html32_writer.h"
#include "web/html_writer.h"

std::unique_ptr<HtmlDialectWriter> CreateHtmlDialectWriter(HtmlDialect dialect, const HtmlWriterSetup& setup) {
    std::unique_ptr<HtmlDialectWriter> writer;
    switch (dialect) {
    case HtmlDialect::Html32:
    case HtmlDialect::Html32WithStyleSheet:
    case HtmlDialect::Html40:
        writer = std::make_unique<LXHTML32>(setup.isMSIE, setup.isNetscape, setup.gridStyle);
        break;
    }
    if (writer != nullptr) writer->SetBrowserVersion(setup.browserVersion);
    return writer;
}
