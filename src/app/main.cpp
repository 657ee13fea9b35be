#include "Application.h"
#include "client.h"

int main(int argc, char** argv) {
    quarvel::preferX11OnWayland();
    TApplication app(argc, argv);
    return quarvel::run(app);
}
