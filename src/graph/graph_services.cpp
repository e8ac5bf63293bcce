#include "graph/graph_services.h"

int RegisterGraphWindowClass(HINSTANCE) {
    return 0;
}

bool IsGraphClassRegistered() {
    return false;
}
