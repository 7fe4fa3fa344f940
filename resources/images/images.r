/* Dialog pictures come from this file; the compiler has no picture type, so it holds
   only its kind tag for now. */
resource 'TYPE' (0) {
	8
};
