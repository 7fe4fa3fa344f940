resource 'CURS' (161) {
	,
	$"C000 E000",
	{3, 4}
};
