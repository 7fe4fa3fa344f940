resource 'DITL' (130) {
	{
		{10, 20, 30, 80},
		Button {
			enabled,
			"OK"
		}
	}
};
