#include "Application.h"
#include "client.h"

int main(int argc, char** argv) {
    client::preferX11OnWayland();
    TApplication app(argc, argv);
    return client::run(app);
}
