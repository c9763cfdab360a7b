// Linked with one layer whole: every call that layer makes must be found in
// the layers below it.
int main() { return 0; }
