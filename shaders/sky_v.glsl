uniform mat4 view_matrix;

in vec3 pos;

out vec3 f_direction;

// The box stays around the eye and lies on the far plane.
void main()
{
	f_direction = pos;
	vec4 p = view_matrix * vec4(pos, 1.0);
	gl_Position = p.xyww;
}
