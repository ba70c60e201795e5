// Precompiles Qt's widget and test headers for the window's suites; holds no test.
int main() { return 0; }
